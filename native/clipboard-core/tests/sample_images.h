#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <png.h>

#include "native/clipboard-core/clipboard_image.h"

// Images and PNG files for the tests and benchmarks of the clipboard core.
namespace tolvan::samples {

// A desktop-like picture: gradient background, windows with title bars, lines of small glyphs,
// and a photo-like patch. Opaque.
ClipboardImage screenshot_like(std::size_t width, std::size_t height);

// Uniformly random bytes in all four channels.
ClipboardImage noise(std::size_t width, std::size_t height, std::uint32_t seed);

// A PNG file written by libpng from samples in the file's own layout (rows packed as PNG stores
// them, 16-bit samples big-endian).
struct LibpngFile {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  int bit_depth = 8;
  std::span<const std::uint8_t> rows;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> transparency;  // tRNS: palette alphas, or one grey/RGB sample
  bool interlaced = false;
  int zlib_level = 6;
  int filters = PNG_ALL_FILTERS;
};
std::vector<std::uint8_t> write_with_libpng(const LibpngFile& file);

// An RGBA8 image written by libpng, as another program would write it.
std::vector<std::uint8_t> write_rgba_with_libpng(const ClipboardImage& image, int zlib_level,
                                                 int filters);

// Decodes with libpng's simplified reader into RGBA8: an independent check of files we write.
std::vector<std::uint8_t> read_rgba_with_libpng(const std::vector<std::uint8_t>& png,
                                                std::size_t& width, std::size_t& height);

}  // namespace tolvan::samples
