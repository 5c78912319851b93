#pragma once

#include <cstddef>
#include <cstdint>

namespace fw::image {

// PNG filtering of one row of 8-bit RGBA (4 bytes per pixel). `prior` is the unfiltered row above
// (all zero for the first row). Writes the filter type byte to out[0] and the filtered row to
// out[1 .. row_bytes], choosing the filter type whose output has the smallest sum of absolute
// values, its bytes taken as signed (the minimum-sum-of-absolute-differences heuristic).
void filter_row_adaptive(const std::uint8_t* row, const std::uint8_t* prior, std::size_t row_bytes,
                         std::uint8_t* out);

}  // namespace fw::image
