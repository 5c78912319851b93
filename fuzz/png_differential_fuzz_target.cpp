// libFuzzer target holding our PNG decoder to libpng: for any input both give the same pixels, or
// both refuse it. Our decoder refuses a few files libpng lets pass with a warning; those are named
// below. Each chunk's CRC is set right before both read the file, so that mutations reach what
// the chunks hold instead of stopping at their checksums (the png_decode target sees the raw
// input).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include <libdeflate.h>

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

void put_be32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// Rewrites the CRC of every whole chunk after the signature.
void set_crcs(std::vector<std::uint8_t>& file) {
  for (std::size_t at = 8; file.size() >= at + 12;) {
    const std::uint32_t length = std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 |
                                 std::uint32_t{file[at + 2]} << 8 | file[at + 3];
    if (file.size() - at - 12 < length)
      return;
    put_be32(&file[at + 8 + length], libdeflate_crc32(0, &file[at + 4], std::size_t{length} + 4));
    at += std::size_t{length} + 12;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  set_crcs(copy);
  const std::span<const std::uint8_t> file(copy);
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
