/*
 * Decodes clipboard PNG files. Input over kMaxPngBytes is refused before decoding, and the decoder
 * passes the header's dimensions to within_clipboard_limits, so checked_rgba_len judges them
 * before any pixel is decoded.
 */
#include "framework/image/png_decode.h"

#include "native/clipboard-core/png_conversion.h"

namespace tolvan {

fw::Result<void> within_clipboard_limits(std::size_t width, std::size_t height) {
  const auto length = checked_rgba_len(width, height);
  if (!length)
    return fw::fail(length.error());
  return fw::success();
}

fw::Result<ClipboardImage> decode_png_to_rgba(std::span<const std::uint8_t> png) {
  if (png.size() > kMaxPngBytes)
    return fw::fail("Clipboard image exceeds 16 MiB");
  auto image = fw::image::decode_png(png, within_clipboard_limits);
  if (!image)
    return fw::fail(image.error().message);
  return ClipboardImage{image->width, image->height, std::move(image->bytes)};
}

}  // namespace tolvan
