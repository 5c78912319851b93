/*
 * Maps a clipboard media-type name to its decoder by exact string comparison: one PNG name, five
 * BMP spellings, and a null decoder for any other name.
 */
#include "framework/image/image_decoder.h"

#include <algorithm>
#include <array>

#include "framework/image/bmp_decode.h"
#include "framework/image/png_decode.h"

namespace fw::image {
namespace {

constexpr std::array<std::string_view, 5> kBmpNames = {
    "image/bmp", "image/x-bmp", "image/x-MS-bmp", "image/x-ms-bmp", "image/x-win-bitmap",
};

}  // namespace

ImageDecoder decoder_for_media_type(std::string_view name) {
  if (name == "image/png")
    return decode_png;
  if (std::find(kBmpNames.begin(), kBmpNames.end(), name) != kBmpNames.end())
    return decode_bmp;
  return nullptr;
}

}  // namespace fw::image
