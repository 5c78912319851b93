/*
 * Tests encode_png by round trip and by its refusals. Random RGBA8 pixels are encoded, then read
 * back by libpng and by decode_png, and both must return the exact input bytes. The second test
 * measures one image's encoded size and probes the byte limit at that edge, alongside invalid
 * dimensions and a short buffer.
 */
#include "framework/image/png_encode.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/image/png_decode.h"
#include "framework/image/tests/libpng_reference.h"

namespace {

using fw::image::encode_png;
using fw::image::EncodeFailure;

std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes)
    b = static_cast<std::uint8_t>(rng());
  return bytes;
}

TEST(EncodePng, WritesFilesThatLibpngAndOurDecoderReadBack) {
  // A single pixel, an odd size, a very wide image and a very tall one.
  const std::pair<std::size_t, std::size_t> sizes[] = {{1, 1}, {97, 31}, {3000, 2}, {2, 700}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const auto rgba = noise(width * height * 4, static_cast<std::uint32_t>(width + height));
    // 1 << 24 bytes (16 MiB), far above what these images need.
    const auto png = encode_png(width, height, rgba, std::size_t{1} << 24);
    ASSERT_TRUE(png) << png.error().message;
    const auto theirs = fw::image::reference::read_with_libpng(*png);
    ASSERT_TRUE(theirs);
    EXPECT_TRUE(theirs->bytes == rgba);
    const auto ours =
        fw::image::decode_png(*png, [](std::size_t, std::size_t) { return fw::success(); });
    ASSERT_TRUE(ours) << ours.error().message;
    EXPECT_TRUE(ours->bytes == rgba);
  }
}

TEST(EncodePng, RefusesInvalidImagesAndFilesBeyondTheLimit) {
  const auto rgba = noise(64 * 64 * 4, 1);
  // Noise does not compress: the file is larger than its pixels.
  const auto exact = encode_png(64, 64, rgba, std::size_t{1} << 20);
  ASSERT_TRUE(exact);
  // A limit equal to the file's size succeeds, so the limit is inclusive; one byte less must fail
  // below.
  EXPECT_TRUE(encode_png(64, 64, rgba, exact->size()));
  struct Case {
    std::string name;
    std::size_t width, height, bytes, limit;
    EncodeFailure failure;
  };
  const Case cases[] = {
      {"one byte over the limit", 64, 64, rgba.size(), exact->size() - 1, EncodeFailure::TooLarge},
      {"limit below any file", 64, 64, rgba.size(), 10, EncodeFailure::TooLarge},
      {"buffer one byte short", 64, 64, rgba.size() - 1, 1 << 20, EncodeFailure::InvalidImage},
      {"zero width", 0, 64, 0, 1 << 20, EncodeFailure::InvalidImage},
      {"width beyond 2^31 - 1", std::size_t{1} << 31, 1, 0, 1 << 20, EncodeFailure::InvalidImage},
  };
  for (const auto& c : cases) {
    // first(min(...)) clamps the byte count to the 16384-byte buffer. The zero-width and
    // 2^31-width cases therefore pass an empty span.
    const auto png = encode_png(c.width, c.height,
                                std::span(rgba).first(std::min(c.bytes, rgba.size())), c.limit);
    ASSERT_FALSE(png) << c.name;
    EXPECT_EQ(png.error().kind, c.failure) << c.name;
  }
}

}  // namespace
