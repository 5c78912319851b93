#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/image/rgba_image.h"

namespace fw::image {

using ImageDecoder = DecodeResult<RgbaImage> (*)(std::span<const std::uint8_t> file,
                                                 const SizeCheck& check);

// The decoder for data offered under the media type `name` (a clipboard target): decode_png for
// image/png, decode_bmp for image/bmp and the other names BMP goes by; none for any other type.
// Names are compared exactly, as clipboard targets are.
ImageDecoder decoder_for_media_type(std::string_view name);

}  // namespace fw::image
