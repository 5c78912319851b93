// libFuzzer target holding our PNG decoder to libpng: for any input both give the same pixels, or
// both refuse it. Our decoder refuses a few files libpng lets pass with a warning; those are named
// below.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "framework/image/png_decode.h"
#include "framework/image/tests/libpng_reference.h"

namespace {

constexpr std::size_t kMaxPixels = std::size_t{1} << 20;

// Faults libpng only warns about.
bool only_we_refuse(std::string_view message) {
  for (std::string_view reason : {"too much image data", "unknown critical chunk"}) {
    if (message.ends_with(reason))
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const auto ours = fw::image::decode_png(file, [](std::size_t width, std::size_t height) {
    return width * height <= kMaxPixels ? fw::success() : fw::Result<void>(fw::fail("too large"));
  });
  const auto theirs = fw::image::reference::read_with_libpng(file, kMaxPixels);
  if (ours && theirs) {
    if (ours->width != theirs->width || ours->height != theirs->height ||
        ours->bytes != theirs->bytes) {
      std::abort();
    }
    return 0;
  }
  if (ours)
    std::abort();  // we took a file libpng refuses
  if (theirs && !only_we_refuse(ours.error().message))
    std::abort();
  return 0;
}
