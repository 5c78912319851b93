#pragma once

#include <cstdint>
#include <span>

#include "framework/image/rgba_image.h"

namespace fw::image {

// The pixels of a PNG file of any standard colour type, bit depth and interlace, as 8-bit RGBA
// (16-bit samples scaled to 8 with rounding). The header's width and height go to `check` before
// anything of the image's size is allocated. A file that ends early, fails a CRC or carries too
// little or too much image data is Malformed ("Format error decoding PNG: ..."); no picture is
// ever returned half decoded.
DecodeResult<RgbaImage> decode_png(std::span<const std::uint8_t> file, const SizeCheck& check);

}  // namespace fw::image
