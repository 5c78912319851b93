/*
 * Tests checked_rgba_len against a table. Each case expects either a byte length of width * height
 * * 4 or an exact message, on both sides of the side and pixel limits and at 64-bit overflow.
 */
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "native/clipboard-core/clipboard_image.h"

namespace {

constexpr std::string_view kDimensionLimit =
    "Clipboard image exceeds the 16-megapixel or 8192-pixel dimension limit";
constexpr std::string_view kOverflow = "Image dimensions overflow";

struct Case {
  std::uint64_t width;
  std::uint64_t height;
  std::uint64_t length;      // when accepted
  std::string_view message;  // when refused
};

// 8192 x 2049 and 4097 x 4096 keep each side legal but pass 16,777,216 pixels. 2^32 x 2^32 wraps
// to zero and must still report overflow, and a zero side never overflows, so it gets the limit
// message.
constexpr Case kCases[] = {
    {8192, 2048, 67'108'864, {}},
    {4096, 4096, 67'108'864, {}},
    {2048, 8192, 67'108'864, {}},
    {1, 1, 4, {}},
    {8192, 1, 32'768, {}},
    {8192, 2049, 0, kDimensionLimit},
    {4097, 4096, 0, kDimensionLimit},
    {8193, 1, 0, kDimensionLimit},
    {1, 8193, 0, kDimensionLimit},
    {0, 1, 0, kDimensionLimit},
    {1, 0, 0, kDimensionLimit},
    {0, 0, 0, kDimensionLimit},
    {std::uint64_t{1} << 32, std::uint64_t{1} << 32, 0, kOverflow},
    {0, std::uint64_t{1} << 63, 0, kDimensionLimit},  // zero never overflows
    {UINT64_MAX, 2, 0, kOverflow},
};

TEST(CheckedRgbaLen, LimitsAndOverflow) {
  for (const auto& c : kCases) {
    const auto result = tolvan::checked_rgba_len(c.width, c.height);
    if (c.message.empty()) {
      ASSERT_TRUE(result) << c.width << " x " << c.height << ": " << result.error();
      EXPECT_EQ(*result, c.length);
    } else {
      ASSERT_FALSE(result) << c.width << " x " << c.height;
      EXPECT_EQ(result.error(), c.message) << c.width << " x " << c.height;
    }
  }
}

}  // namespace
