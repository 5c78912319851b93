/*
 * Tests decode_bmp against BMP files built here from known pixels in seven layouts, against
 * corrupted headers and truncated files, and against files ImageMagick writes. pixels_for draws
 * random pixels limited to what a layout can store, so decoding write_bmp's output must give them
 * back byte for byte. write_bmp lays out the file header, an info header of 40 or 124 bytes,
 * optional masks and palette, then rows padded to four bytes. In the ImageMagick cases the
 * expected pixels come from the libpng reference reading the same PNG.
 */
#include "framework/image/bmp_decode.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/image/tests/libpng_reference.h"

namespace {

using fw::image::decode_bmp;
using fw::image::DecodeFailure;
using fw::image::RgbaImage;
using fw::image::SizeCheck;

// Accepts every size, for the tests that are not about the size check.
const SizeCheck kAnySize = [](std::size_t, std::size_t) { return fw::success(); };

// Appends the low `bytes` bytes of v, least significant first.
void put_le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A BMP file as Windows programs write them, from RGBA pixels, in one of the layouts below.
enum class Layout { Rgb24, Rgb32, Bitfields565, V5Alpha32, Palette8, Palette4, Palette1 };

struct BmpSample {
  Layout layout;
  std::uint32_t width, height;
  bool top_down;
};

// The pixels a file of `layout` can carry exactly: random, with channels reduced to what the
// layout stores.
RgbaImage pixels_for(const BmpSample& s, std::vector<std::array<std::uint8_t, 4>>& palette) {
  // Seeded from the dimensions, so each sample's pixels are the same from run to run.
  std::mt19937 rng(s.width * 7 + s.height);
  RgbaImage image{s.width, s.height,
                  std::vector<std::uint8_t>(std::size_t{s.width} * s.height * 4)};
  // Palette8 uses 200 colours, fewer than its 256 indices; Palette4 and Palette1 fill their 16 and
  // 2. Layouts without a palette also draw two colours, which write_bmp does not write.
  const std::size_t colours = s.layout == Layout::Palette8   ? 200
                              : s.layout == Layout::Palette4 ? 16
                                                             : 2;
  palette.clear();
  for (std::size_t i = 0; i < colours; ++i) {
    // Palette alpha is 255 because write_bmp stores a zero in each entry's fourth byte, which the
    // decoder must read as opaque.
    palette.push_back({static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                       static_cast<std::uint8_t>(rng()), 255});
  }
  for (std::size_t p = 0; p < std::size_t{s.width} * s.height; ++p) {
    std::uint8_t* px = &image.bytes[p * 4];
    for (int c = 0; c < 4; ++c)
      px[c] = static_cast<std::uint8_t>(rng());
    switch (s.layout) {
      case Layout::Rgb24:
      case Layout::Rgb32:
        // Layouts without alpha must decode as opaque.
        px[3] = 255;
        break;
      case Layout::Bitfields565:
        // Keeps the top 5 or 6 bits and widens them back to 8 with rounding, which is the value a
        // 565 file can return: red 1 becomes (255 + 15) / 31 = 8, and red 31 becomes 255.
        px[0] = static_cast<std::uint8_t>(((px[0] >> 3) * 255 + 15) / 31);
        px[1] = static_cast<std::uint8_t>(((px[1] >> 2) * 255 + 31) / 63);
        px[2] = static_cast<std::uint8_t>(((px[2] >> 3) * 255 + 15) / 31);
        px[3] = 255;
        break;
      case Layout::V5Alpha32:
        // Keeps all four random bytes, alpha included.
        break;
      default: {
        // In indexed layouts every pixel is one of the palette colours, so write_bmp can find its
        // index.
        const auto& c = palette[rng() % colours];
        std::copy(c.begin(), c.end(), px);
      }
    }
  }
  return image;
}

std::vector<std::uint8_t> write_bmp(const BmpSample& s, const RgbaImage& image,
                                    const std::vector<std::array<std::uint8_t, 4>>& palette) {
  // Rgb32 and V5Alpha32 are the two 32-bit layouts.
  const unsigned bits = s.layout == Layout::Rgb24          ? 24
                        : s.layout == Layout::Bitfields565 ? 16
                        : s.layout == Layout::Palette8     ? 8
                        : s.layout == Layout::Palette4     ? 4
                        : s.layout == Layout::Palette1     ? 1
                                                           : 32;
  const bool indexed = bits <= 8;
  // V5Alpha32 gets a 124-byte info header; every other layout gets a 40-byte one.
  const std::uint32_t header = s.layout == Layout::V5Alpha32 ? 124 : 40;
  // The three 565 masks follow the 40-byte header as 12 extra bytes.
  const std::uint32_t masks = s.layout == Layout::Bitfields565 ? 12 : 0;
  const std::uint32_t palette_bytes = indexed ? static_cast<std::uint32_t>(palette.size() * 4) : 0;
  const std::uint32_t offset = 14 + header + masks + palette_bytes;
  // Rows are padded to a multiple of 4 bytes: 13 pixels of 24 bits need 39 bytes and take 40.
  const std::size_t stride = (std::size_t{s.width} * bits + 31) / 32 * 4;
  std::vector<std::uint8_t> f = {'B', 'M'};
  put_le(f, static_cast<std::uint32_t>(offset + stride * s.height), 4);
  put_le(f, 0, 4);
  put_le(f, offset, 4);
  put_le(f, header, 4);
  put_le(f, s.width, 4);
  // A negative height marks a top-down file; the unsigned negation yields its two's complement bit
  // pattern.
  put_le(f, s.top_down ? -s.height : s.height, 4);
  put_le(f, 1, 2);
  put_le(f, bits, 2);
  // Compression 3 (bit fields) for the two masked layouts, 0 for the rest.
  put_le(f, s.layout == Layout::Bitfields565 || s.layout == Layout::V5Alpha32 ? 3 : 0, 4);
  put_le(f, static_cast<std::uint32_t>(stride * s.height), 4);
  put_le(f, 2835, 4);
  put_le(f, 2835, 4);
  // Colours used is given only for palettes; the field after it is 0.
  put_le(f, indexed ? static_cast<std::uint32_t>(palette.size()) : 0, 4);
  put_le(f, 0, 4);
  if (s.layout == Layout::V5Alpha32) {
    // In the V5 header the four masks sit right after the 40 bytes already written, and the rest
    // of the 124 bytes is zero-filled.
    for (std::uint32_t mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
      put_le(f, mask, 4);
    f.resize(14 + header, 0);
  }
  if (s.layout == Layout::Bitfields565) {
    for (std::uint32_t mask : {0xf800u, 0x07e0u, 0x001fu})
      put_le(f, mask, 4);
  }
  for (std::size_t i = 0; i < palette_bytes / 4; ++i)
    f.insert(f.end(), {palette[i][2], palette[i][1], palette[i][0], 0});
  for (std::size_t r = 0; r < s.height; ++r) {
    // Bottom-up files store the last image row first.
    const std::size_t y = s.top_down ? r : s.height - 1 - r;
    std::vector<std::uint8_t> row;
    std::uint32_t packed = 0;
    for (std::size_t x = 0; x < s.width; ++x) {
      const std::uint8_t* px = &image.bytes[(y * s.width + x) * 4];
      switch (bits) {
        case 24:
          row.insert(row.end(), {px[2], px[1], px[0]});
          break;
        case 32:
          row.insert(row.end(),
                     {px[2], px[1], px[0], s.layout == Layout::Rgb32 ? std::uint8_t{0} : px[3]});
          break;
        case 16:
          put_le(row, (px[0] >> 3) << 11 | (px[1] >> 2) << 5 | px[2] >> 3, 2);
          break;
        default: {
          // Looks up the index of the pixel's colour; pixels_for uses only palette colours, so one
          // is always found.
          const auto index = static_cast<std::uint32_t>(
              std::find(palette.begin(), palette.end(),
                        std::array<std::uint8_t, 4>{px[0], px[1], px[2], px[3]}) -
              palette.begin());
          // Pixels are shifted in from the right. When a byte is full or the row ends, the pending
          // bits are moved to the top of the byte. A Palette1 row of 35 pixels ends with 3 pixels,
          // so used is 3 and they shift left by 5.
          packed = packed << bits | index;
          if ((x + 1) % (8 / bits) == 0 || x + 1 == s.width) {
            const std::size_t used = (x % (8 / bits) + 1) * bits;
            row.push_back(static_cast<std::uint8_t>(packed << (8 - used)));
            packed = 0;
          }
        }
      }
    }
    // Pads the row to the stride with zeros.
    row.resize(stride, 0);
    f.insert(f.end(), row.begin(), row.end());
  }
  return f;
}

TEST(DecodeBmp, ReadsEveryLayoutBottomUpAndTopDown) {
  // Covers every layout, both row orders for several, and widths that need row padding and partial
  // packed bytes.
  const BmpSample samples[] = {
      {Layout::Rgb24, 13, 7, false},     {Layout::Rgb24, 1, 1, true},
      {Layout::Rgb24, 4, 5, false},      {Layout::Rgb32, 9, 6, false},
      {Layout::Rgb32, 9, 6, true},       {Layout::Bitfields565, 11, 4, false},
      {Layout::V5Alpha32, 17, 9, false}, {Layout::V5Alpha32, 17, 9, true},
      {Layout::Palette8, 15, 5, false},  {Layout::Palette4, 15, 5, true},
      {Layout::Palette1, 35, 3, false},
  };
  for (const auto& s : samples) {
    SCOPED_TRACE("layout " + std::to_string(static_cast<int>(s.layout)) + ", " +
                 std::to_string(s.width) + "x" + std::to_string(s.height) +
                 (s.top_down ? " top-down" : ""));
    std::vector<std::array<std::uint8_t, 4>> palette;
    const RgbaImage expected = pixels_for(s, palette);
    const auto image = decode_bmp(write_bmp(s, expected, palette), kAnySize);
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, s.width);
    EXPECT_EQ(image->height, s.height);
    // The pixels must match exactly, not only the dimensions.
    EXPECT_TRUE(image->bytes == expected.bytes);
  }
}

// The callback must receive the header's dimensions, and its failure must come back as Refused
// with the same message.
TEST(DecodeBmp, PutsTheHeaderSizeToTheCheckBeforeDecoding) {
  std::vector<std::array<std::uint8_t, 4>> palette;
  const BmpSample s{Layout::Rgb24, 300, 7, true};
  const auto file = write_bmp(s, pixels_for(s, palette), palette);
  std::size_t seen_width = 0, seen_height = 0;
  const auto refused = decode_bmp(file, [&](std::size_t width, std::size_t height) {
    seen_width = width;
    seen_height = height;
    // Refuses every size.
    return fw::Result<void>(fw::fail("too big for us"));
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, DecodeFailure::Refused);
  EXPECT_EQ(refused.error().message, "too big for us");
  EXPECT_EQ(seen_width, 300u);
  EXPECT_EQ(seen_height, 7u);
}

TEST(DecodeBmp, RefusesFilesWhoseHeaderDoesNotFitTheirBytes) {
  std::vector<std::array<std::uint8_t, 4>> palette;
  const BmpSample rgb{Layout::Rgb24, 13, 7, false};
  const auto good = write_bmp(rgb, pixels_for(rgb, palette), palette);
  const BmpSample indexed{Layout::Palette8, 5, 5, false};
  const auto good_indexed = write_bmp(indexed, pixels_for(indexed, palette), palette);
  // Overwrites `bytes` little-endian bytes at offset `at` of a copy of f.
  const auto with = [](std::vector<std::uint8_t> f, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return f;
  };
  // Header offsets used: 10 pixel data offset, 14 info header size, 18 width, 22 height, 26
  // planes, 28 bits per pixel, 30 compression, 46 colours used. Each case must fail as Malformed
  // with the BMP format-error prefix.
  const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
      {"pixel offset past the end", with(good, 10, 0xfffffff0, 4)},
      {"header size past the end", with(good, 14, 0x7fffffff, 4)},
      {"short header", with(good, 14, 12, 4)},
      {"height beyond the pixel data", with(good, 22, 8, 4)},
      {"width beyond the pixel data", with(good, 18, 0x7fffffff, 4)},
      {"zero width", with(good, 18, 0, 4)},
      {"negative width", with(good, 18, 0xffffffff, 4)},
      {"zero height", with(good, 22, 0, 4)},
      {"most negative height", with(good, 22, 0x80000000, 4)},
      {"two planes", with(good, 26, 2, 2)},
      {"12 bits per pixel", with(good, 28, 12, 2)},
      {"run-length compression", with(good_indexed, 30, 1, 4)},
      {"palette over the pixel offset", with(good_indexed, 46, 255, 4)},
      {"not a bitmap", with(good, 0, 'X', 1)},
  };
  for (const auto& [name, file] : cases) {
    const auto image = decode_bmp(file, kAnySize);
    ASSERT_FALSE(image) << name;
    EXPECT_EQ(image.error().kind, DecodeFailure::Malformed) << name;
    EXPECT_TRUE(image.error().message.starts_with("Format error decoding BMP: "))
        << image.error().message;
  }
  // Every strict prefix of a valid file must be refused, down to the empty one.
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(decode_bmp(std::span(good).first(size), kAnySize)) << size;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ImageMagick, a program no one here wrote, turns PNG files into BMP files of its choice.
TEST(DecodeBmp, ReadsWhatImageMagickWrites) {
  // Skips the test when the shell finds no `convert` command.
  if (std::system("command -v convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick is not installed";
  // Uses one directory per process id, so concurrent runs do not share files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("bmp_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    std::string name;
    int colour_type;
    std::string format;  // ImageMagick's output format
  };
  const Case cases[] = {
      {"24-bit BITMAPINFOHEADER", PNG_COLOR_TYPE_RGB, "BMP3"},
      {"32-bit V5 with alpha", PNG_COLOR_TYPE_RGB_ALPHA, "BMP"},
      {"32-bit V4 with alpha", PNG_COLOR_TYPE_RGB_ALPHA, "BMP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // RGB input needs 3 samples per pixel, RGBA 4.
    const int channels = c.colour_type == PNG_COLOR_TYPE_RGB ? 3 : 4;
    // Both RGBA cases get the same seed and so convert the same pixels.
    std::mt19937 rng(static_cast<unsigned>(channels));
    std::vector<std::uint8_t> rows(std::size_t{21} * 13 * channels);
    for (auto& b : rows)
      b = static_cast<std::uint8_t>(rng());
    fw::image::reference::LibpngFile png;
    png.width = 21;
    png.height = 13;
    png.colour_type = c.colour_type;
    png.rows = rows;
    const auto png_bytes = fw::image::reference::write_with_libpng(png);
    // The expected pixels are what libpng reads from the same PNG, including opaque alpha for RGB.
    const auto expected = fw::image::reference::read_with_libpng(png_bytes);
    ASSERT_TRUE(expected);
    std::ofstream(dir / "in.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png_bytes.data()),
               static_cast<std::streamsize>(png_bytes.size()));
    // The V4 case differs from the V5 one only by this define, which asks ImageMagick for a V4
    // header.
    const std::string define =
        c.name.find("V4") != std::string::npos ? "-define bmp:format=bmp4 " : "";
    const std::string command = "convert " + (dir / "in.png").string() + " " + define + c.format +
                                ":" + (dir / "out.bmp").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto image = decode_bmp(read_file(dir / "out.bmp"), kAnySize);
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, 21u);
    EXPECT_EQ(image->height, 13u);
    EXPECT_TRUE(image->bytes == expected->bytes);
  }
  // Removes the temporary directory with both files in it.
  std::filesystem::remove_all(dir);
}

}  // namespace
