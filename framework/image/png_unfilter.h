#pragma once

#include <cstddef>
#include <cstdint>

namespace fw::image {

// Undoes the filter of one row: `length` bytes from `in` are written, reconstructed, to `out`,
// predicted from `prior` (the reconstructed row above, zeros for the first row of a pass) and
// from the bytes `bytes_per_pixel` to the left. `out` may be `in` or lie before it (rows are
// compacted towards the front while they are reconstructed). False for an unknown filter type.
bool unfilter_row(std::uint8_t filter, const std::uint8_t* in, std::uint8_t* out,
                  const std::uint8_t* prior, std::size_t length, unsigned bytes_per_pixel);

}  // namespace fw::image
