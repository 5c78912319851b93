#pragma once

#include <cstdint>
#include <span>

#include "framework/image/rgba_image.h"

namespace fw::image {

// The pixels of a BMP file (file header and a BITMAPINFOHEADER, V4 or V5 header) as 8-bit RGBA:
// 24 and 32 bits per pixel, plain or with bit-field masks, and palettes of 1, 4 or 8 bits; rows
// stored bottom-up or top-down. The header's width and height go to `check` before anything of
// the image's size is allocated. Offsets and lengths outside the file are Malformed
// ("Format error decoding BMP: ...").
DecodeResult<RgbaImage> decode_bmp(std::span<const std::uint8_t> file, const SizeCheck& check);

}  // namespace fw::image
