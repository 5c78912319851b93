// libFuzzer target for an image read from the clipboard: the first byte picks the target the
// data is offered under, the rest is the data. The decoder for that target runs with the
// clipboard's limits; an image it gives back is consistent and within them, and a refusal is
// the limits' own message.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "framework/image/image_decoder.h"
#include "native/clipboard-core/png_conversion.h"

namespace {

constexpr std::array<std::string_view, 10> kTargets = {
    "image/png",          "image/bmp",     "image/x-bmp", "image/x-MS-bmp", "image/x-ms-bmp",
    "image/x-win-bitmap", "image/svg+xml", "image/jpeg",  "image/PNG",      "text/plain",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const fw::image::ImageDecoder decoder =
      fw::image::decoder_for_media_type(kTargets[data[0] % kTargets.size()]);
  if (!decoder)
    return 0;
  const auto image =
      decoder(std::span<const std::uint8_t>(data + 1, size - 1), tolvan::within_clipboard_limits);
  if (image) {
    const auto length = tolvan::checked_rgba_len(image->width, image->height);
    if (!length || image->bytes.size() != *length)
      std::abort();
  } else if (image.error().kind == fw::image::DecodeFailure::Refused) {
    const std::string_view message = image.error().message;
    if (message != "Image dimensions overflow" &&
        message != "Clipboard image exceeds the 16-megapixel or 8192-pixel dimension limit") {
      std::abort();
    }
  }
  return 0;
}
