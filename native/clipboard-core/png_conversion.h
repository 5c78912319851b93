#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/base/result.h"
#include "native/clipboard-core/clipboard_image.h"

namespace tolvan {

// A PNG file (colour type 6, 8 bits per sample, adaptive filtering, fast deflate, no colour
// profile and no metadata) of `image`. Fails with the checked_rgba_len message, with
// "Invalid clipboard pixel buffer" when `bytes` is not width * height * 4 long, or with
// "Clipboard image exceeds 16 MiB" when the file would be larger than kMaxPngBytes.
fw::Result<std::vector<std::uint8_t>> encode_rgba_to_png(const ClipboardImage& image);

// Success for an image of width x height within the limits, else the checked_rgba_len message:
// the size check of every image decoded for the clipboard.
fw::Result<void> within_clipboard_limits(std::size_t width, std::size_t height);

// The pixels of a PNG file of any colour type and bit depth, as 8-bit RGBA. Input over
// kMaxPngBytes is refused unread ("Clipboard image exceeds 16 MiB"); the header's dimensions are
// judged by checked_rgba_len before any pixel is decoded; decoder failures give the decoder's text
// (format errors begin "Format error decoding ").
fw::Result<ClipboardImage> decode_png_to_rgba(std::span<const std::uint8_t> png);

}  // namespace tolvan
