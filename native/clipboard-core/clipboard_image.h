#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/app/clipboard_facility.h"
#include "framework/base/result.h"

namespace tolvan {

// 8-bit RGBA bitmap, as the system clipboard facility exchanges it.
using ClipboardImage = fw::app::ClipboardImage;

inline constexpr std::uint64_t kMaxImageSide = 8192;
inline constexpr std::uint64_t kMaxImagePixels = 16 * 1024 * 1024;
// Bound on a PNG file in both directions; a file of exactly this size is accepted.
inline constexpr std::size_t kMaxPngBytes = 16 * 1024 * 1024;
// Bound on the decoder's allocations: the RGBA bytes of the largest image allowed.
inline constexpr std::size_t kMaxDecoderAllocation = 64 * 1024 * 1024;

// The RGBA byte length of a width x height image within the limits:
// "Image dimensions overflow" when width * height overflows 64 bits,
// "Clipboard image exceeds the 16-megapixel or 8192-pixel dimension limit" when a side is 0 or
// over 8192 or the image has more than 16,777,216 pixels.
fw::Result<std::uint64_t> checked_rgba_len(std::uint64_t width, std::uint64_t height);

}  // namespace tolvan
