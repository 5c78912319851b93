/*
 * Checks the PNG decoder against libpng and against hand-built broken files. file_of turns a
 * Format into a file that libpng writes from varied_rows data. every_format lists the combinations
 * of colour type, depth, tRNS, interlace and size that the first test walks. append_chunk, zlib_of
 * and file_with_data build a fixed 4x3 RGBA8 file byte by byte so that single bytes can be
 * corrupted, and filtered_rows gives that file's filtered contents. Each rejection is expected as
 * Malformed with a message starting with kFormatError, apart from the refusal that comes from the
 * size check.
 */
#include "framework/image/png_decode.h"

#include <libdeflate.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "framework/image/tests/libpng_reference.h"

namespace {

using fw::image::decode_png;
using fw::image::DecodeFailure;
using fw::image::RgbaImage;
using fw::image::SizeCheck;
namespace reference = fw::image::reference;

// Prefix that each Malformed message must start with, checked after every rejection below.
constexpr std::string_view kFormatError = "Format error decoding PNG: ";

// A size check that accepts every width and height, for tests that are not about the limit.
const SizeCheck kAnySize = [](std::size_t, std::size_t) { return fw::success(); };

// Deterministic for a given seed, so a failing format reproduces with the same pixels.
std::vector<std::uint8_t> random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes)
    b = static_cast<std::uint8_t>(rng());
  return bytes;
}

// Rows where runs of equal bytes, smooth ramps and noise alternate, so that libpng's adaptive
// filtering picks every filter type somewhere.
std::vector<std::uint8_t> varied_rows(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes = random_bytes(size, seed);
  for (std::size_t i = 0; i < size; ++i) {
    // Bytes fall in runs of 97. Positions 0 to 96 are zero, 97 to 193 are a ramp of i / 3 (32 up
    // to 64), and 194 to 387 keep the random noise; then the cycle repeats.
    switch ((i / 97) % 4) {
      case 0:
        bytes[i] = 0;
        break;
      case 1:
        bytes[i] = static_cast<std::uint8_t>(i / 3);
        break;
      default:
        break;
    }
  }
  return bytes;
}

// colour_type and bit_depth use libpng's PNG_COLOR_TYPE_* values and depths; transparency means a
// tRNS chunk is written.
struct Format {
  int colour_type, bit_depth;
  bool transparency, interlaced;
  std::uint32_t width, height;
};

// Label for SCOPED_TRACE. For example, gray depth 16 with tRNS, interlaced, gives "colour type 0,
// depth 16, tRNS, interlaced 37x23".
std::string describe(const Format& f) {
  return "colour type " + std::to_string(f.colour_type) + ", depth " + std::to_string(f.bit_depth) +
         (f.transparency ? ", tRNS" : "") + (f.interlaced ? ", interlaced " : ", ") +
         std::to_string(f.width) + "x" + std::to_string(f.height);
}

std::vector<std::uint8_t> file_of(const Format& f, std::uint32_t seed) {
  reference::LibpngFile file;
  file.width = f.width;
  file.height = f.height;
  file.colour_type = f.colour_type;
  file.bit_depth = f.bit_depth;
  file.interlaced = f.interlaced;
  // Palette and gray images carry one sample per pixel, like the fallback here.
  const int channels = f.colour_type == PNG_COLOR_TYPE_RGB          ? 3
                       : f.colour_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : f.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                    : 1;
  // Bytes per row, rounded up to a whole byte. Gray depth 1 at width 37 gives (37 + 7) / 8 = 5,
  // and RGB depth 16 at width 29 gives (1392 + 7) / 8 = 174.
  const std::size_t row_bytes = (std::size_t{f.width} * channels * f.bit_depth + 7) / 8;
  std::vector<std::uint8_t> rows = varied_rows(row_bytes * f.height, seed);
  // Palette and tRNS values come from their own generator on the same seed, so each file depends
  // on its seed alone.
  std::mt19937 rng(seed);
  if (f.colour_type == PNG_COLOR_TYPE_PALETTE) {
    // Fewer entries than indices, so that some pixels name an entry the palette lacks.
    file.palette.resize(((1u << f.bit_depth) * 3 + 3) / 4);
    for (auto& c : file.palette) {
      c = {static_cast<png_byte>(rng()), static_cast<png_byte>(rng()),
           static_cast<png_byte>(rng())};
    }
    if (f.transparency) {
      // Alpha for half the entries plus one, e.g. 7 of 12; under PNG's tRNS rule the entries
      // beyond it stay opaque.
      file.palette_alpha.resize(file.palette.size() / 2 + 1);
      for (auto& a : file.palette_alpha)
        a = static_cast<std::uint8_t>(rng());
    }
  } else if (f.transparency) {
    // The colour of the first pixel, so that it occurs.
    png_color_16 colour{};
    // Reads sample i of the first row: two big-endian bytes at depth 16, one byte at depth 8.
    // Below depth 8 it takes the top bit_depth bits of the first byte, which is the first pixel,
    // since only gray is packed here.
    const auto sample = [&](int i) -> png_uint_16 {
      if (f.bit_depth == 16)
        return static_cast<png_uint_16>(rows[i * 2] << 8 | rows[i * 2 + 1]);
      if (f.bit_depth == 8)
        return rows[i];
      return static_cast<png_uint_16>(rows[0] >> (8 - f.bit_depth));
    };
    if (f.colour_type == PNG_COLOR_TYPE_GRAY) {
      colour.gray = sample(0);
    } else {
      colour.red = sample(0);
      colour.green = sample(1);
      colour.blue = sample(2);
    }
    file.transparent = colour;
  }
  // Set only after sample has read the first pixel from the local rows.
  file.rows = rows;
  return reference::write_with_libpng(file);
}

// Gives 31 formats per interlace setting, 62 in all. For each tRNS setting there are 5 gray, 4
// palette and 2 RGB depths, then 4 alpha formats without tRNS and 5 small RGBA8 sizes. Widths such
// as 37 and 41 are not multiples of 8, so low-depth rows end in a partly used byte.
std::vector<Format> every_format() {
  std::vector<Format> formats;
  for (bool interlaced : {false, true}) {
    for (bool trns : {false, true}) {
      for (int depth : {1, 2, 4, 8, 16})
        formats.push_back({PNG_COLOR_TYPE_GRAY, depth, trns, interlaced, 37, 23});
      for (int depth : {1, 2, 4, 8})
        formats.push_back({PNG_COLOR_TYPE_PALETTE, depth, trns, interlaced, 41, 19});
      for (int depth : {8, 16})
        formats.push_back({PNG_COLOR_TYPE_RGB, depth, trns, interlaced, 29, 31});
    }
    for (int type : {PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB_ALPHA}) {
      for (int depth : {8, 16})
        formats.push_back({type, depth, false, interlaced, 33, 17});
    }
    // Sizes where some of the seven passes are empty.
    for (std::uint32_t side : {1u, 2u, 3u, 5u, 9u})
      formats.push_back({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, interlaced, side, 10 - side});
  }
  return formats;
}

TEST(DecodePng, GivesTheSamePixelsAsLibpngForEveryFormat) {
  // Pre-incremented below, so the formats get seeds 2 to 63, each one distinct.
  std::uint32_t seed = 1;
  for (const Format& format : every_format()) {
    SCOPED_TRACE(describe(format));
    const auto file = file_of(format, ++seed);
    ASSERT_FALSE(file.empty());
    const auto expected = reference::read_with_libpng(file);
    ASSERT_TRUE(expected);
    const auto image = decode_png(file, kAnySize);
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, format.width);
    EXPECT_EQ(image->height, format.height);
    EXPECT_TRUE(image->bytes == expected->bytes);
  }
}

TEST(DecodePng, ScalesEverySixteenBitValueAsLibpngDoes) {
  // A 256x256 gray16 image whose pixel v holds value v, big-endian, so every 16-bit value occurs
  // exactly once.
  std::vector<std::uint8_t> rows(256 * 256 * 2);
  for (std::size_t v = 0; v < 65536; ++v) {
    rows[v * 2] = static_cast<std::uint8_t>(v >> 8);
    rows[v * 2 + 1] = static_cast<std::uint8_t>(v);
  }
  reference::LibpngFile f;
  f.width = 256;
  f.height = 256;
  f.colour_type = PNG_COLOR_TYPE_GRAY;
  f.bit_depth = 16;
  f.rows = rows;
  const auto file = reference::write_with_libpng(f);
  const auto expected = reference::read_with_libpng(file);
  ASSERT_TRUE(expected);
  const auto image = decode_png(file, kAnySize);
  ASSERT_TRUE(image) << image.error().message;
  // Only the first of each pixel's four output bytes is compared. ASSERT stops at the first
  // mismatching value rather than reporting thousands.
  for (std::size_t v = 0; v < 65536; ++v)
    ASSERT_EQ(image->bytes[v * 4], expected->bytes[v * 4]) << "value " << v;
}

// The seed follows from the size, e.g. 300x7 gives 300 * 31 + 7 = 9307. level is passed to
// libpng's zlib level.
std::vector<std::uint8_t> rgba_file(std::uint32_t width, std::uint32_t height, int level = 6) {
  const auto rows = varied_rows(std::size_t{width} * height * 4, width * 31 + height);
  reference::LibpngFile f;
  f.width = width;
  f.height = height;
  f.rows = rows;
  f.zlib_level = level;
  return reference::write_with_libpng(f);
}

TEST(DecodePng, PutsTheHeaderSizeToTheCheckBeforeDecoding) {
  const auto file = rgba_file(300, 7);
  std::size_t seen_width = 0, seen_height = 0;
  // The check records what it was given and refuses, so the test sees both the arguments and how
  // the refusal is passed on.
  const auto refused = decode_png(file, [&](std::size_t width, std::size_t height) {
    seen_width = width;
    seen_height = height;
    return fw::Result<void>(fw::fail("too big for us"));
  });
  // The refusal must come out as Refused, carrying the check's own message unchanged. The check
  // must have seen the IHDR width and height.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, DecodeFailure::Refused);
  EXPECT_EQ(refused.error().message, "too big for us");
  EXPECT_EQ(seen_width, 300u);
  EXPECT_EQ(seen_height, 7u);
}

// Big-endian, as PNG stores chunk lengths, header fields and CRCs.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void append_chunk(std::vector<std::uint8_t>& png, std::string_view type,
                  std::span<const std::uint8_t> data) {
  put_u32(png, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so start marks the first type byte.
  const std::size_t start = png.size();
  png.insert(png.end(), type.begin(), type.end());
  png.insert(png.end(), data.begin(), data.end());
  put_u32(png, libdeflate_crc32(0, png.data() + start, png.size() - start));
}

std::vector<std::uint8_t> zlib_of(std::span<const std::uint8_t> raw) {
  // The output is sized by libdeflate's bound, then shrunk to the length actually written.
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(c, raw.size()));
  out.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// A 4x3 RGBA8 file whose image data is `zlib`, split into IDAT chunks of `piece` bytes, with
// `between` inserted after the first IDAT.
std::vector<std::uint8_t> file_with_data(std::span<const std::uint8_t> zlib, std::size_t piece,
                                         std::span<const std::uint8_t> between = {},
                                         bool with_end = true) {
  // The eight-byte PNG signature.
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Width 4, height 3, depth 8, colour type 6 (RGBA), then compression, filter and interlace
  // methods 0. That makes 13 data bytes, so the IHDR chunk is 25 bytes long.
  append_chunk(png, "IHDR", std::vector<std::uint8_t>{0, 0, 0, 4, 0, 0, 0, 3, 8, 6, 0, 0, 0});
  for (std::size_t at = 0; at < zlib.size(); at += piece) {
    // The last piece may be shorter than piece.
    append_chunk(png, "IDAT", zlib.subspan(at, std::min(piece, zlib.size() - at)));
    // Inserted only after the first IDAT, so when the stream is split it ends up between two IDAT
    // chunks.
    if (at == 0)
      png.insert(png.end(), between.begin(), between.end());
  }
  if (with_end)
    append_chunk(png, "IEND", {});
  return png;
}

// The filtered rows of the 4x3 file: filter byte 0, then the row.
std::vector<std::uint8_t> filtered_rows() {
  // Three rows of 17 bytes, 51 in all, with row y pixel byte i equal to y * 16 + i. Filter type 0
  // leaves bytes as they are, so decoded row y must equal raw[y * 17 + 1] through raw[y * 17 +
  // 16].
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < 3; ++y) {
    raw.push_back(0);
    for (int i = 0; i < 16; ++i)
      raw.push_back(static_cast<std::uint8_t>(y * 16 + i));
  }
  return raw;
}

TEST(DecodePng, JoinsImageDataSplitIntoAnyNumberOfChunks) {
  const auto raw = filtered_rows();
  const auto zlib = zlib_of(raw);
  // Every split size, from one byte per IDAT up to the whole stream in one chunk.
  for (std::size_t piece = 1; piece <= zlib.size(); ++piece) {
    const auto image = decode_png(file_with_data(zlib, piece), kAnySize);
    ASSERT_TRUE(image) << piece << ": " << image.error().message;
    for (int y = 0; y < 3; ++y) {
      ASSERT_TRUE(std::equal(image->bytes.begin() + y * 16, image->bytes.begin() + y * 16 + 16,
                             raw.begin() + y * 17 + 1));
    }
  }
}

TEST(DecodePng, RefusesBrokenFilesAsMalformedAndNeverGivesAPartialPicture) {
  const auto raw = filtered_rows();
  // 50 bytes instead of 51; long_raw below has 52.
  const std::vector<std::uint8_t> short_raw(raw.begin(), raw.end() - 1);
  auto long_raw = raw;
  long_raw.push_back(0);
  auto bad_filter = raw;
  // Index 17 is row 1's filter byte, since row 0 spans 0 to 16. The value 5 lies past the five
  // filter types 0 to 4.
  bad_filter[17] = 5;
  std::vector<std::uint8_t> text_chunk;
  append_chunk(text_chunk, "tEXt", std::vector<std::uint8_t>{'k', 0, 'v'});
  std::vector<std::uint8_t> unknown_critical;
  // An uppercase first letter marks a chunk as critical in PNG naming, so a decoder that does not
  // know it must not skip it.
  append_chunk(unknown_critical, "RUST", std::vector<std::uint8_t>{1});

  const auto zlib = zlib_of(raw);
  auto bad_crc = file_with_data(zlib, zlib.size());
  // The signature (8) and the IHDR chunk (25) put the IDAT at offset 33. Its length and type take
  // 8 more bytes, so 33 + 10 lands on the third data byte.
  bad_crc[8 + 25 + 10] ^= 1;  // a byte of the IDAT data
  auto bad_end_crc = file_with_data(zlib, zlib.size());
  // The file's last byte belongs to the IEND CRC.
  bad_end_crc.back() ^= 1;
  auto bad_adler = zlib;
  // The last byte of a zlib stream belongs to its Adler-32 trailer.
  bad_adler.back() ^= 1;

  struct Case {
    std::string name;
    std::vector<std::uint8_t> file;
    bool libpng_refuses;  // else libpng lets it pass with a warning
  };
  // decode_png must refuse every case. libpng_refuses records libpng's own verdict. The
  // non-consecutive case splits at 10 bytes so that a second IDAT follows the tEXt chunk.
  const Case cases[] = {
      {"image data one byte short", file_with_data(zlib_of(short_raw), 1000), true},
      {"image data one byte long", file_with_data(zlib_of(long_raw), 1000), false},
      {"unknown filter type", file_with_data(zlib_of(bad_filter), 1000), true},
      {"CRC of IDAT", bad_crc, true},
      {"CRC of IEND", bad_end_crc, true},
      {"Adler-32 of the stream", file_with_data(bad_adler, 1000), true},
      {"IDAT chunks not consecutive", file_with_data(zlib, 10, text_chunk), true},
      {"unknown critical chunk", file_with_data(zlib, 1000, unknown_critical), false},
      {"no IEND", file_with_data(zlib, 1000, {}, false), true},
  };
  for (const auto& [name, file, libpng_refuses] : cases) {
    const auto image = decode_png(file, kAnySize);
    ASSERT_FALSE(image) << name;
    EXPECT_EQ(image.error().kind, DecodeFailure::Malformed) << name;
    EXPECT_TRUE(image.error().message.starts_with(kFormatError)) << image.error().message;
    // Keeps the table's claim about which files libpng tolerates true.
    EXPECT_EQ(!reference::read_with_libpng(file), libpng_refuses) << name;
  }
}

TEST(DecodePng, EveryTruncationIsMalformed) {
  const auto file = rgba_file(23, 11);
  // The whole file must decode first, so each failure below comes from truncation alone.
  ASSERT_TRUE(decode_png(file, kAnySize));
  // Every prefix, including the empty one, must be refused as Malformed.
  for (std::size_t size = 0; size < file.size(); ++size) {
    const auto image = decode_png(std::span(file).first(size), kAnySize);
    ASSERT_FALSE(image) << size;
    EXPECT_EQ(image.error().kind, DecodeFailure::Malformed);
    EXPECT_TRUE(image.error().message.starts_with(kFormatError)) << image.error().message;
  }
}

}  // namespace
