// libFuzzer target for the PNG decoder and its limits. Whatever the file announces, the decoder
// holds no more than the limits allow (the run's memory limit catches one that allocates for an
// announced length), and an image it gives back is consistent and within the limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "native/clipboard-core/png_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = tolvan::decode_png_to_rgba(std::span<const std::uint8_t>(data, size));
  if (!image)
    return 0;
  const auto length = tolvan::checked_rgba_len(image->width, image->height);
  if (!length || image->bytes.size() != *length)
    std::abort();
  return 0;
}
