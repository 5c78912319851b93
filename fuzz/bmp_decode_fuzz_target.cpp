// libFuzzer target for the BMP decoder: whatever the header announces, nothing is read outside
// the input (AddressSanitizer watches), and an image given back is consistent.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "framework/image/bmp_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = fw::image::decode_bmp(
      std::span<const std::uint8_t>(data, size), [](std::size_t width, std::size_t height) {
        return width * height <= (std::size_t{1} << 22) ? fw::success()
                                                        : fw::Result<void>(fw::fail("too large"));
      });
  if (image && image->bytes.size() != image->width * image->height * 4)
    std::abort();
  return 0;
}
