// libFuzzer target for a round trip through the PNG writer and reader: RGBA pixels made from the
// input are encoded, decoded and compared.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "native/clipboard-core/png_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2)
    return 0;
  // The first two bytes give the size (1 to 256 pixels a side), the rest the pixels, repeated.
  const std::size_t width = std::size_t{data[0]} + 1;
  const std::size_t height = std::size_t{data[1]} + 1;
  data += 2;
  size -= 2;
  tolvan::ClipboardImage image{width, height, std::vector<std::uint8_t>(width * height * 4)};
  for (std::size_t i = 0; i < image.bytes.size() && size > 0; ++i)
    image.bytes[i] = data[i % size];
  const auto png = tolvan::encode_rgba_to_png(image);
  if (!png)
    std::abort();
  const auto back = tolvan::decode_png_to_rgba(*png);
  if (!back || back->width != width || back->height != height || back->bytes != image.bytes)
    std::abort();
  return 0;
}
