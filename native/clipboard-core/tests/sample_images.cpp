/*
 * Produces deterministic test images and bridges them to a framework libpng reference writer and
 * to libpng's simplified reader. screenshot_like paints a gradient, windows with glyph-like text
 * and a grainy patch, all from one seeded generator. noise fills the pixel bytes straight from a
 * 64-bit generator. write_with_libpng copies a LibpngFile onto the framework's description and
 * turns the transparency bytes into either per-index palette alpha or one transparent colour.
 * write_rgba_with_libpng and read_rgba_with_libpng handle plain RGBA buffers on top of these.
 */
#include "native/clipboard-core/tests/sample_images.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "framework/image/tests/libpng_reference.h"

namespace tolvan::samples {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// Clips the rectangle to the right and bottom edges and sets alpha to 255. A start at or beyond an
// edge draws nothing.
void fill_rect(ClipboardImage& image, std::size_t x0, std::size_t y0, std::size_t w, std::size_t h,
               Rgb c) {
  const std::size_t x1 = std::min(image.width, x0 + w);
  const std::size_t y1 = std::min(image.height, y0 + h);
  for (std::size_t y = y0; y < y1; ++y) {
    std::uint8_t* p = image.bytes.data() + (y * image.width + x0) * 4;
    for (std::size_t x = x0; x < x1; ++x, p += 4) {
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = 255;
    }
  }
}

}  // namespace

ClipboardImage screenshot_like(std::size_t width, std::size_t height) {
  ClipboardImage image{width, height, std::vector<std::uint8_t>(width * height * 4)};
  std::mt19937 rng(42);
  // Background: a soft vertical gradient.
  for (std::size_t y = 0; y < height; ++y) {
    // Shades run from 40 at the top towards 119 at the bottom.
    const auto shade = static_cast<std::uint8_t>(40 + 80 * y / height);
    fill_rect(image, 0, y, width, 1, {20, static_cast<std::uint8_t>(shade / 2), shade});
  }
  // 16 glyphs of 7 x 12 pixels with anti-aliased edges.
  std::uint8_t glyphs[16][12][7];
  for (auto& glyph : glyphs) {
    for (auto& row : glyph) {
      for (auto& px : row) {
        const unsigned v = rng() % 8;
        // About half of each glyph's pixels are blank, a quarter are full ink and a quarter take a
        // random edge value.
        px = v < 4 ? 0 : (v < 6 ? 255 : static_cast<std::uint8_t>(rng()));
      }
    }
  }
  // About one window per 350,000 pixels, with at least one. For example, 640 x 480 gives 1 and
  // 4096 x 4096 gives 47.
  const std::size_t windows = std::max<std::size_t>(1, width * height / (700 * 500));
  for (std::size_t w = 0; w < windows; ++w) {
    const std::size_t ww = 300 + rng() % 900, wh = 200 + rng() % 700;
    // Windows may start anywhere and are clipped by fill_rect and by the glyph loop.
    const std::size_t wx = rng() % width, wy = rng() % height;
    const Rgb title{static_cast<std::uint8_t>(rng() % 80), static_cast<std::uint8_t>(rng() % 120),
                    static_cast<std::uint8_t>(120 + rng() % 120)};
    fill_rect(image, wx, wy, ww, wh, {90, 90, 90});
    // Leaves a 1-pixel grey border around a light client area.
    fill_rect(image, wx + 1, wy + 1, ww - 2, wh - 2, {250, 250, 248});
    fill_rect(image, wx + 1, wy + 1, ww - 2, 24, title);
    // Lines of text in the client area.
    for (std::size_t ty = wy + 34; ty + 12 < wy + wh - 8; ty += 16) {
      // Each line uses between 4/8 and 7/8 of the characters that fit in the window width.
      const std::size_t line_chars = (ww - 20) / 7 * (rng() % 4 + 4) / 8;
      for (std::size_t c = 0; c < line_chars; ++c) {
        const auto& glyph = glyphs[rng() % 16];
        const std::size_t gx = wx + 10 + c * 7;
        // The random draw happens even for a space, so the generator sequence, and so the image,
        // depends only on the size.
        if (rng() % 7 == 0)
          continue;  // a space
        for (std::size_t y = 0; y < 12 && ty + y < height; ++y) {
          // Glyph pixels stop at the image's right edge and at the window's right border.
          for (std::size_t x = 0; x < 7 && gx + x < std::min(width, wx + ww - 1); ++x) {
            std::uint8_t* p = image.bytes.data() + ((ty + y) * width + gx + x) * 4;
            const std::uint8_t ink = glyph[y][x];
            // Ink 0 keeps the value 250, and ink 255 gives 20.
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(250 - ink * 230 / 255);
          }
        }
      }
    }
  }
  // A photo-like patch: smooth colour with a little grain.
  const std::size_t pw = width / 4, ph = height / 4, px0 = width / 2, py0 = height / 2;
  // A quarter-size patch starting at the image centre, clipped to the bottom and right edges.
  for (std::size_t y = 0; y < ph && py0 + y < height; ++y) {
    for (std::size_t x = 0; x < pw && px0 + x < width; ++x) {
      std::uint8_t* p = image.bytes.data() + ((py0 + y) * width + px0 + x) * 4;
      const int grain = static_cast<int>(rng() % 9) - 4;
      // Alpha is left as the background set it, 255.
      p[0] = static_cast<std::uint8_t>(std::clamp<int>(128 + 100 * x / pw - 50 + grain, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp<int>(90 + 80 * y / ph + grain, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp<int>(60 + grain, 0, 255));
    }
  }
  return image;
}

ClipboardImage noise(std::size_t width, std::size_t height, std::uint32_t seed) {
  ClipboardImage image{width, height, std::vector<std::uint8_t>(width * height * 4)};
  std::mt19937_64 rng(seed);
  // The bytes are filled 8 at a time in host byte order. With an odd pixel count, the last 4 bytes
  // stay zero, so a 1 x 1 image is all zeros.
  for (std::size_t i = 0; i + 8 <= image.bytes.size(); i += 8) {
    const std::uint64_t v = rng();
    std::memcpy(image.bytes.data() + i, &v, 8);
  }
  return image;
}

// The framework's libpng writer does the work; this only translates the tRNS description.
std::vector<std::uint8_t> write_with_libpng(const LibpngFile& file) {
  fw::image::reference::LibpngFile out;
  out.width = file.width;
  out.height = file.height;
  out.colour_type = file.colour_type;
  out.bit_depth = file.bit_depth;
  out.rows = file.rows;
  out.palette = file.palette;
  out.interlaced = file.interlaced;
  out.zlib_level = file.zlib_level;
  out.filters = file.filters;
  if (!file.transparency.empty()) {
    if (file.colour_type == PNG_COLOR_TYPE_PALETTE) {
      // Each palette index gets its alpha from the same position in the transparency bytes.
      out.palette_alpha = file.transparency;
    } else {
      // One sample value per channel, in the file's bit depth.
      png_color_16 colour{};
      const auto& t = file.transparency;
      // Grey and red both take the first byte. Green and blue are set only when at least three
      // bytes are given.
      colour.gray = colour.red = t[0];
      if (t.size() >= 3) {
        colour.green = t[1];
        colour.blue = t[2];
      }
      out.transparent = colour;
    }
  }
  auto png = fw::image::reference::write_with_libpng(out);
  // Aborting ensures no test runs on with an empty file.
  if (png.empty()) {
    std::fprintf(stderr, "libpng writer failed\n");
    std::abort();
  }
  return png;
}

std::vector<std::uint8_t> write_rgba_with_libpng(const ClipboardImage& image, int zlib_level,
                                                 int filters) {
  LibpngFile file;
  file.width = static_cast<std::uint32_t>(image.width);
  file.height = static_cast<std::uint32_t>(image.height);
  file.rows = image.bytes;
  file.zlib_level = zlib_level;
  file.filters = filters;
  return write_with_libpng(file);
}

std::vector<std::uint8_t> read_rgba_with_libpng(const std::vector<std::uint8_t>& png,
                                                std::size_t& width, std::size_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // On failure, an empty vector is returned and width and height are left untouched.
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return {};
  // libpng converts whatever the file holds to 8-bit RGBA.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use the packed stride, and no colour map is used.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    return {};
  width = image.width;
  height = image.height;
  return rgba;
}

}  // namespace tolvan::samples
