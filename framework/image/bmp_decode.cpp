#include "framework/image/bmp_decode.h"

namespace fw::image {

DecodeResult<RgbaImage> decode_bmp(std::span<const std::uint8_t>, const SizeCheck&) {
  return DecodeError{DecodeFailure::Malformed, "Format error decoding BMP: not implemented yet"};
}

}  // namespace fw::image
