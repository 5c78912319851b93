/*
 * Computes an image's RGBA byte length. The multiplication is checked for overflow before the
 * limits are checked, so 2^64 - 1 x 2 reports overflow rather than the dimension limit.
 */
#include "native/clipboard-core/clipboard_image.h"

namespace tolvan {

fw::Result<std::uint64_t> checked_rgba_len(std::uint64_t width, std::uint64_t height) {
  std::uint64_t pixels = 0;
  if (__builtin_mul_overflow(width, height, &pixels)) {
    return fw::fail("Image dimensions overflow");
  }
  if (width == 0 || width > kMaxImageSide || height == 0 || height > kMaxImageSide ||
      pixels > kMaxImagePixels) {
    return fw::fail("Clipboard image exceeds the 16-megapixel or 8192-pixel dimension limit");
  }
  // Here pixels is at most 16,777,216, so times 4 cannot overflow: 4096 x 4096 gives 67,108,864.
  return pixels * 4;
}

}  // namespace tolvan
