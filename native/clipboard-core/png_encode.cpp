/*
 * Encodes a clipboard bitmap as PNG after checking its dimensions and that its buffer fits them,
 * and renames the encoder's size failure to the clipboard's 16 MiB message.
 */
#include "framework/image/png_encode.h"

#include "native/clipboard-core/png_conversion.h"

namespace tolvan {

fw::Result<std::vector<std::uint8_t>> encode_rgba_to_png(const ClipboardImage& image) {
  FW_TRY(const std::uint64_t rgba_len, checked_rgba_len(image.width, image.height));
  // A 2 x 2 image needs exactly 16 bytes; a 15-byte buffer fails here.
  if (image.bytes.size() != rgba_len)
    return fw::fail("Invalid clipboard pixel buffer");
  auto png = fw::image::encode_png(image.width, image.height, image.bytes, kMaxPngBytes);
  if (!png) {
    if (png.error().kind == fw::image::EncodeFailure::TooLarge)
      return fw::fail("Clipboard image exceeds 16 MiB");
    return fw::fail(png.error().message);
  }
  return std::move(png).value();
}

}  // namespace tolvan
