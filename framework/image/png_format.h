#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fw::image {

// What the header chunk of a PNG file says about its pixels.
struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bit_depth = 0;
  std::uint8_t colour_type = 0;
  bool interlaced = false;
};

inline constexpr std::uint8_t kPngGrey = 0;
inline constexpr std::uint8_t kPngRgb = 2;
inline constexpr std::uint8_t kPngPalette = 3;
inline constexpr std::uint8_t kPngGreyAlpha = 4;
inline constexpr std::uint8_t kPngRgba = 6;

// Samples per pixel of a colour type.
inline unsigned png_channels(std::uint8_t colour_type) {
  switch (colour_type) {
    case kPngRgb:
      return 3;
    case kPngGreyAlpha:
      return 2;
    case kPngRgba:
      return 4;
    default:
      return 1;
  }
}

inline unsigned png_bits_per_pixel(const PngHeader& header) {
  return png_channels(header.colour_type) * header.bit_depth;
}

// Bytes of one row of `pixels` pixels, without its filter byte.
inline std::size_t png_row_bytes(const PngHeader& header, std::size_t pixels) {
  return (pixels * png_bits_per_pixel(header) + 7) / 8;
}

// One pass of the image: every pixel whose column is x0 + k * dx and row y0 + k * dy. A plain
// image has one pass over all pixels; an interlaced one the seven passes of Adam7.
struct PngPass {
  std::size_t x0, y0, dx, dy;

  std::size_t columns(std::size_t width) const {
    return width > x0 ? (width - x0 + dx - 1) / dx : 0;
  }
  std::size_t rows(std::size_t height) const {
    return height > y0 ? (height - y0 + dy - 1) / dy : 0;
  }
};

inline constexpr PngPass kPngWholeImage{0, 0, 1, 1};
inline constexpr std::array<PngPass, 7> kAdam7Passes{{
    {0, 0, 8, 8},
    {4, 0, 8, 8},
    {0, 4, 4, 8},
    {2, 0, 4, 4},
    {0, 2, 2, 4},
    {1, 0, 2, 2},
    {0, 1, 1, 2},
}};

// The bytes of the inflated image data: every row of every non-empty pass, each with its filter
// byte in front.
inline std::size_t png_filtered_size(const PngHeader& header) {
  const auto pass_size = [&](const PngPass& pass) -> std::size_t {
    const std::size_t columns = pass.columns(header.width);
    const std::size_t rows = pass.rows(header.height);
    return columns == 0 || rows == 0 ? 0 : rows * (png_row_bytes(header, columns) + 1);
  };
  if (!header.interlaced)
    return pass_size(kPngWholeImage);
  std::size_t size = 0;
  for (const PngPass& pass : kAdam7Passes)
    size += pass_size(pass);
  return size;
}

}  // namespace fw::image
