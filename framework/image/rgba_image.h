#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/base/result.h"

namespace fw::image {

// 8-bit RGBA, rows from the top, back to back: bytes.size() == width * height * 4.
struct RgbaImage {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> bytes;
};

// Judges the dimensions a file's header announces, before anything of the image's size is
// allocated; a failure refuses the image with that message.
using SizeCheck = std::function<Result<void>(std::size_t width, std::size_t height)>;

enum class DecodeFailure {
  Refused,  // the SizeCheck's message
  Malformed,
};

struct DecodeError {
  DecodeFailure kind = DecodeFailure::Malformed;
  std::string message;
};

template <class T>
using DecodeResult = Result<T, DecodeError>;

}  // namespace fw::image
