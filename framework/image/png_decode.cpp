#include "framework/image/png_decode.h"

namespace fw::image {

DecodeResult<RgbaImage> decode_png(std::span<const std::uint8_t>, const SizeCheck&) {
  return DecodeError{DecodeFailure::Malformed, "Format error decoding PNG: not implemented yet"};
}

}  // namespace fw::image
