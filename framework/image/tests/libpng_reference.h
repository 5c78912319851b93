#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <png.h>

#include "framework/image/rgba_image.h"

// libpng as the reference our PNG decoder is held to, in tests, fuzzing and benchmarks.
namespace fw::image::reference {

// The 8-bit RGBA that libpng's row API makes of `file` (palette and grey expanded, tRNS to alpha,
// 16-bit samples scaled, any interlace), reading through IEND with every CRC error fatal; none
// when libpng refuses the file. `out`, when given, receives the pixels instead of a new buffer
// and must hold width * height * 4 bytes.
std::optional<RgbaImage> read_with_libpng(std::span<const std::uint8_t> file,
                                          std::size_t max_pixels = std::size_t{1} << 26);
bool read_with_libpng_into(std::span<const std::uint8_t> file, std::span<std::uint8_t> out);

// A PNG file written by libpng from rows in the file's own layout (packed samples, 16-bit ones
// big-endian).
struct LibpngFile {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  int bit_depth = 8;
  std::span<const std::uint8_t> rows;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> palette_alpha;  // tRNS of a palette image
  std::optional<png_color_16> transparent;  // tRNS of a grey or RGB image
  bool interlaced = false;
  int zlib_level = 6;
  int filters = PNG_ALL_FILTERS;
};
std::vector<std::uint8_t> write_with_libpng(const LibpngFile& file);

}  // namespace fw::image::reference
