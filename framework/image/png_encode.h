#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/base/result.h"

namespace fw::image {

enum class EncodeFailure {
  TooLarge,  // the file would exceed the size allowed
  InvalidImage,
  OutOfMemory,
};

struct EncodeError {
  EncodeFailure kind = EncodeFailure::InvalidImage;
  std::string message;
};

// A PNG file of width x height 8-bit RGBA pixels (`rgba`, rows from the top, back to back):
// colour type 6 at 8 bits, the filter chosen row by row, libdeflate's fastest compression, no
// colour profile and no metadata. TooLarge when the file would be longer than `max_file_bytes`;
// InvalidImage when `rgba` is not width * height * 4 bytes or a side is 0 or beyond 2^31 - 1.
Result<std::vector<std::uint8_t>, EncodeError> encode_png(std::size_t width, std::size_t height,
                                                          std::span<const std::uint8_t> rgba,
                                                          std::size_t max_file_bytes);

}  // namespace fw::image
