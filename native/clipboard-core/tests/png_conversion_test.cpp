/*
 * Tests the clipboard PNG encoder and decoder from both sides. Encoded files are split into chunks
 * with their CRCs checked, their IHDR fields and per-row filter bytes are inspected, and they are
 * read back by both libpng and the library's own decoder. Size limits and exact error strings are
 * checked for both directions. Decoding is held to an 8 MiB peak-memory bound against huge or
 * highly compressed side chunks. Files of each colour type and bit depth written by libpng must
 * decode to known RGBA8 pixels and survive a second encode and decode. Malformed files are
 * assembled by hand from chunks framed with libdeflate CRCs.
 */
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "native/clipboard-core/png_conversion.h"
#include "native/clipboard-core/tests/sample_images.h"

namespace {

using tolvan::ClipboardImage;
using tolvan::decode_png_to_rgba;
using tolvan::encode_rgba_to_png;
namespace samples = tolvan::samples;

// Tests compare this with EXPECT_EQ, so it must match the library's text exactly.
constexpr std::string_view kDimensionLimit =
    "Clipboard image exceeds the 16-megapixel or 8192-pixel dimension limit";
constexpr std::string_view kTooLarge = "Clipboard image exceeds 16 MiB";
// Only a prefix: the decoder adds its own detail after it, so tests use starts_with rather than
// equality.
constexpr std::string_view kFormatError = "Format error decoding ";

// Reads a big-endian 32-bit value, the byte order PNG uses for chunk lengths, CRCs and the IHDR
// width and height. The caller must make sure four bytes are readable.
std::uint32_t read_u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// One chunk's four-character type and its payload, without the length and CRC framing.
struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// Splits a PNG file into its chunks, checking the signature and every CRC.
std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& png) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(png.size() >= 8 && std::equal(kSignature, kSignature + 8, png.begin()));
  std::vector<Chunk> chunks;
  // Each chunk is wrapped in 12 bytes of framing (length, type, CRC). The loop ends when fewer
  // than 12 bytes remain, so a shorter tail is ignored without a failure.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = read_u32(&png[at]);
    EXPECT_LE(at + 12 + length, png.size());
    // A chunk that runs past the end records a failure and stops the parse, which returns the
    // chunks read so far instead of reading out of bounds.
    if (at + 12 + length > png.size())
      break;
    // The CRC covers the type and data (length + 4 bytes starting at the type), not the length
    // field.
    EXPECT_EQ(read_u32(&png[at + 8 + length]), libdeflate_crc32(0, &png[at + 4], length + 4));
    chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                      {png.begin() + at + 8, png.begin() + at + 8 + length}});
    at += 12 + length;
  }
  return chunks;
}

// The filter type of every row of an encoded RGBA8 file.
std::set<int> filter_types_of(const std::vector<Chunk>& chunks, std::size_t width,
                              std::size_t height) {
  // The IDAT payloads joined in order form a single zlib stream.
  std::vector<std::uint8_t> zlib;
  for (const auto& c : chunks) {
    if (c.type == "IDAT")
      zlib.insert(zlib.end(), c.data.begin(), c.data.end());
  }
  // Each RGBA8 row inflates to a filter byte followed by width * 4 bytes. For example, 61 x 60
  // gives 245-byte rows and 14700 bytes in all. With a null actual-size pointer, libdeflate
  // succeeds only if the output fills this buffer exactly.
  std::vector<std::uint8_t> raw(height * (width * 4 + 1));
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const auto status =
      libdeflate_zlib_decompress(d, zlib.data(), zlib.size(), raw.data(), raw.size(), nullptr);
  libdeflate_free_decompressor(d);
  EXPECT_EQ(status, LIBDEFLATE_SUCCESS);
  std::set<int> types;
  for (std::size_t y = 0; y < height; ++y)
    types.insert(raw[y * (width * 4 + 1)]);
  return types;
}

// Rows built so that each of the five filter types is the best choice for some of them: a row
// of zeros (None), a constant row (Sub), a copy of the row above (Up), rows predicted exactly by
// the Average and by the Paeth predictor, with rows of noise between them.
ClipboardImage every_filter_wins_somewhere(std::size_t width, std::size_t height) {
  ClipboardImage image{width, height, std::vector<std::uint8_t>(width * height * 4)};
  // A fixed seed keeps the noise rows, and so the expected filter choices, the same on every run.
  std::mt19937 rng(3);
  const std::size_t n = width * 4;
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* row = image.bytes.data() + y * n;
    const std::uint8_t* prior = y ? row - n : nullptr;
    for (std::size_t i = 0; i < n; ++i) {
      // a, b and c are the left, above and upper-left bytes as PNG filters see them, with 0
      // outside the image. Left is 4 bytes back, one RGBA8 pixel.
      const int a = i >= 4 ? row[i - 4] : 0;
      const int b = prior ? prior[i] : 0;
      const int c = prior && i >= 4 ? prior[i - 4] : 0;
      const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
      // The Paeth predictor with PNG's tie order: a first, then b, then c.
      const int paeth = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      int value = static_cast<int>(rng() & 0xff);
      // Rows with y % 8 of 0, 3 or 5 stay noise. Each predicted row therefore follows a row whose
      // bytes no other filter can exploit.
      switch (y % 8) {
        case 1:
          value = 0;
          break;
        case 2:
          value = 100;
          break;
        case 4:
          value = b;
          break;
        case 6:
          // Integer division floors, as the PNG Average filter does. The result stays in 0..255.
          value = (a + b) / 2;
          break;
        case 7:
          value = paeth;
          break;
        default:
          break;  // noise
      }
      // Every value here is already in 0..255, so the cast never wraps.
      row[i] = static_cast<std::uint8_t>(value);
    }
  }
  return image;
}

// Requires the plainest standard file: IHDR first, IEND last and only IDAT between them. IHDR must
// hold bit depth 8, colour type 6, default compression and filter, and no interlace. libpng, as an
// independent reader, must then give back the same pixels.
void expect_standard_png_of(const ClipboardImage& image, const std::vector<std::uint8_t>& png) {
  const auto chunks = chunks_of(png);
  // ASSERT stops here, so front() and back() are never read on a list that is too short.
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i)
    EXPECT_EQ(chunks[i].type, "IDAT");
  const auto& ihdr = chunks.front().data;
  // Guards the fixed-offset reads of the 13-byte IHDR below.
  ASSERT_EQ(ihdr.size(), 13u);
  EXPECT_EQ(read_u32(&ihdr[0]), image.width);
  EXPECT_EQ(read_u32(&ihdr[4]), image.height);
  EXPECT_EQ(std::vector<std::uint8_t>(ihdr.begin() + 8, ihdr.end()),
            (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));
  std::size_t width = 0, height = 0;
  const auto pixels = samples::read_rgba_with_libpng(png, width, height);
  EXPECT_EQ(width, image.width);
  EXPECT_EQ(height, image.height);
  EXPECT_TRUE(pixels == image.bytes) << "libpng reads other pixels";
}

TEST(EncodeRgbaToPng, WritesStandardFilesThatLibpngReadsBack) {
  // Compressible and random content, odd widths, a single pixel, and an 8192-pixel side in each
  // direction, which sits on the dimension limit and must still be accepted.
  const ClipboardImage images[] = {
      samples::screenshot_like(640, 480),
      samples::noise(97, 31, 5),
      samples::noise(1, 1, 6),
      samples::noise(8192, 2, 7),
      samples::noise(2, 8192, 8),
      every_filter_wins_somewhere(61, 60),
  };
  for (const auto& image : images) {
    SCOPED_TRACE(std::to_string(image.width) + " x " + std::to_string(image.height));
    const auto png = encode_rgba_to_png(image);
    ASSERT_TRUE(png) << png.error();
    expect_standard_png_of(image, *png);
    const auto back = decode_png_to_rgba(*png);
    ASSERT_TRUE(back) << back.error();
    // The library's own decoder must agree with libpng.
    EXPECT_TRUE(back->bytes == image.bytes);
  }
}

TEST(EncodeRgbaToPng, ChoosesTheFilterRowByRow) {
  const auto image = every_filter_wins_somewhere(61, 60);
  const auto png = encode_rgba_to_png(image);
  ASSERT_TRUE(png);
  // All five types 0 to 4 must appear, so a single fixed filter for the whole image fails this
  // test.
  EXPECT_EQ(filter_types_of(chunks_of(*png), image.width, image.height),
            (std::set<int>{0, 1, 2, 3, 4}));
}

// The error order is overflow first, then the dimension limits, then the buffer size. For example,
// 8193 x 1 with a correctly sized buffer still reports the dimension limit. A 3 x 2 image needs
// exactly 24 bytes, so 23, 25 and 0 all fail.
TEST(EncodeRgbaToPng, RefusesBadDimensionsThenBadBuffers) {
  struct Case {
    std::size_t width, height, byte_count;
    std::string_view message;
  };
  // The first case's pixel count, 2^64, does not fit a 64-bit size_t. 4097 x 4096 = 16,781,312
  // pixels, just over 16 x 2^20 = 16,777,216. A zero side also counts as outside the limits.
  const Case cases[] = {
      {std::size_t{1} << 32, std::size_t{1} << 32, 0, "Image dimensions overflow"},
      {8193, 1, 8193 * 4, kDimensionLimit},
      {4097, 4096, 0, kDimensionLimit},
      {0, 1, 0, kDimensionLimit},
      {1, 0, 0, kDimensionLimit},
      {3, 2, 23, "Invalid clipboard pixel buffer"},
      {3, 2, 25, "Invalid clipboard pixel buffer"},
      {3, 2, 0, "Invalid clipboard pixel buffer"},
  };
  for (const auto& c : cases) {
    const ClipboardImage image{c.width, c.height, std::vector<std::uint8_t>(c.byte_count, 7)};
    const auto png = encode_rgba_to_png(image);
    ASSERT_FALSE(png) << c.width << " x " << c.height << " / " << c.byte_count;
    EXPECT_EQ(png.error(), c.message);
  }
}

// 4096 x 4096 passes the dimension check, but random pixels barely compress from their 64 MiB raw
// size, so the encoded file exceeds the output cap.
TEST(EncodeRgbaToPng, NoiseAtTheFullSizeExceedsTheFileLimit) {
  const auto png = encode_rgba_to_png(samples::noise(4096, 4096, 9));
  ASSERT_FALSE(png);
  EXPECT_EQ(png.error(), kTooLarge);
}

TEST(EncodeRgbaToPng, ScreenshotAtTheFullSizeFitsAndRoundTrips) {
  const auto image = samples::screenshot_like(4096, 4096);
  const auto png = encode_rgba_to_png(image);
  ASSERT_TRUE(png) << png.error();
  EXPECT_LE(png->size(), tolvan::kMaxPngBytes);
  const auto back = decode_png_to_rgba(*png);
  ASSERT_TRUE(back) << back.error();
  EXPECT_TRUE(back->bytes == image.bytes);
}

// Writes seeded noise through libpng at zlib level 6 with every filter allowed. The seed width ^
// height varies with the size.
std::vector<std::uint8_t> libpng_rgba_file(std::uint32_t width, std::uint32_t height) {
  return samples::write_rgba_with_libpng(samples::noise(width, height, width ^ height), 6,
                                         PNG_ALL_FILTERS);
}

// Appends v in big-endian order.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void append_chunk(std::vector<std::uint8_t>& png, std::string_view type,
                  const std::vector<std::uint8_t>& data) {
  put_u32(png, static_cast<std::uint32_t>(data.size()));
  // The CRC starts at the type and does not cover the length field written just before.
  const std::size_t start = png.size();
  png.insert(png.end(), type.begin(), type.end());
  png.insert(png.end(), data.begin(), data.end());
  put_u32(png, libdeflate_crc32(0, png.data() + start, png.size() - start));
}

// A well-formed RGBA8 header followed by image data that is not a zlib stream.
std::vector<std::uint8_t> header_with_broken_data(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> ihdr;
  put_u32(ihdr, width);
  put_u32(ihdr, height);
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace all 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  append_chunk(png, "IHDR", ihdr);
  // 64 bytes of 0xa5 in place of a zlib stream, so any attempt to inflate them fails.
  append_chunk(png, "IDAT", std::vector<std::uint8_t>(64, 0xa5));
  append_chunk(png, "IEND", {});
  return png;
}

// Each oversized file must report the dimension limit rather than a format error from its broken
// data, so the header is judged before any pixel data is decoded. 8192 x 2049 = 16,785,408 pixels
// is over the limit, while 8192 x 2048 is exactly 16 x 2^20 and is let through.
TEST(DecodePngToRgba, JudgesTheHeaderBeforeAnyPixel) {
  const std::vector<std::uint8_t> files[] = {
      libpng_rgba_file(8193, 1),           libpng_rgba_file(1, 8193),
      header_with_broken_data(8193, 1),    header_with_broken_data(1, 8193),
      header_with_broken_data(4097, 4096), header_with_broken_data(8192, 2049),
      header_with_broken_data(8192, 8192),
  };
  for (const auto& png : files) {
    const auto image = decode_png_to_rgba(png);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error(), kDimensionLimit);
  }
  // Within the limits the same broken data is a format error.
  const auto broken = decode_png_to_rgba(header_with_broken_data(8192, 2048));
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with(kFormatError)) << broken.error();
}

// The byte limit applies to the whole input before any parsing. A valid file padded to exactly
// kMaxPngBytes decodes despite its trailing bytes. Zeros of that length are parsed and fail as a
// format error. One byte more is refused with kTooLarge whatever its content.
TEST(DecodePngToRgba, SizeLimitComesBeforeParsing) {
  const auto valid = libpng_rgba_file(13, 7);
  std::vector<std::uint8_t> at_limit = valid;
  at_limit.resize(tolvan::kMaxPngBytes, 0);  // trailing bytes after the image data
  const auto accepted = decode_png_to_rgba(at_limit);
  ASSERT_TRUE(accepted) << accepted.error();
  EXPECT_EQ(accepted->width, 13u);

  const std::vector<std::uint8_t> zeros(tolvan::kMaxPngBytes, 0);
  const auto parsed = decode_png_to_rgba(zeros);
  ASSERT_FALSE(parsed);
  EXPECT_TRUE(parsed.error().starts_with(kFormatError)) << parsed.error();

  std::vector<std::uint8_t> over = valid;
  over.resize(tolvan::kMaxPngBytes + 1, 0);
  const auto refused = decode_png_to_rgba(over);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kTooLarge);
}

TEST(DecodePngToRgba, NonPngBytesGiveTheDecodersText) {
  auto truncated = libpng_rgba_file(40, 40);
  truncated.resize(truncated.size() / 2);
  const std::string gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
  // Empty input, plain text, bytes starting with a GIF signature, the first 20 bytes of a PNG (the
  // signature and part of IHDR), and a PNG cut in half inside its data.
  const std::vector<std::vector<std::uint8_t>> inputs = {
      {},
      {'h', 'e', 'l', 'l', 'o'},
      {gif.begin(), gif.end()},
      std::vector<std::uint8_t>(truncated.begin(), truncated.begin() + 20),
      truncated,
  };
  for (const auto& input : inputs) {
    const auto image = decode_png_to_rgba(input);
    ASSERT_FALSE(image) << input.size();
    EXPECT_TRUE(image.error().starts_with(kFormatError)) << image.error();
    // The message must carry the decoder's own explanation after the prefix.
    EXPECT_GT(image.error().size(), kFormatError.size());
  }
}

// The peak of this process's resident memory since the last reset_peak_memory, in bytes.
std::size_t peak_memory_growth_since(std::size_t start) {
  // On Linux, VmHWM in /proc/self/status is the peak resident set in kB, hence the multiplication
  // by 1024.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:"))
      return std::stoul(line.substr(6)) * 1024 - start;
  }
  // Without the line the test fails, and growth is reported as 0.
  ADD_FAILURE() << "no VmHWM";
  return 0;
}
// Resets the peak to what is resident now and gives that figure.
std::size_t reset_peak_memory() {
  // On Linux, writing 5 to clear_refs resets the peak resident set to the current one. The
  // temporary stream flushes when it is destroyed at the end of the statement.
  std::ofstream("/proc/self/clear_refs") << "5";
  // With a start of 0, the result is the absolute peak after the reset.
  return peak_memory_growth_since(0);
}

// A 1 x 1 RGBA header and then `rest`, as the bytes of a PNG file.
std::vector<std::uint8_t> tiny_header_then(const std::vector<std::uint8_t>& rest) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // IHDR for 1 x 1, bit depth 8, colour type 6. No IDAT or IEND follows unless `rest` supplies
  // them.
  append_chunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
  png.insert(png.end(), rest.begin(), rest.end());
  return png;
}

// A chunk header announcing 0x7fffffff bytes, with nothing after it.
std::vector<std::uint8_t> endless_chunk(std::string_view type) {
  // 0x7fffffff is the largest chunk length PNG allows. Only the type follows, with no data or CRC,
  // so a decoder that reads the data runs into the end of input.
  std::vector<std::uint8_t> header = {0x7f, 0xff, 0xff, 0xff};
  for (char c : type)
    header.push_back(static_cast<std::uint8_t>(c));
  return header;
}

// A zTXt chunk whose text inflates to `inflated` bytes of zeros.
std::vector<std::uint8_t> ztxt_bomb(std::size_t inflated) {
  // The compressed zeros are appended after these six bytes.
  std::vector<std::uint8_t> data = {'b', 'o', 'm', 'b', 0, 0};  // keyword, compression method
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  // The same 1 MiB of zeros is fed repeatedly at level 9, so the output stays tiny relative to
  // `inflated`.
  const std::vector<std::uint8_t> zeros(1 << 20, 0);
  std::vector<std::uint8_t> out(1 << 16);
  for (std::size_t fed = 0; fed < inflated;) {
    const std::size_t piece = std::min(zeros.size(), inflated - fed);
    fed += piece;
    z.next_in = const_cast<std::uint8_t*>(zeros.data());
    z.avail_in = static_cast<uInt>(piece);
    // Z_FINISH goes only with the last piece, so the stream ends after exactly `inflated` bytes.
    const int flush = fed == inflated ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      data.insert(data.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return data;
}

TEST(DecodePngToRgba, ChunksThatDoNotMatterAreSkippedUnread) {
  // 41 bytes: the signature, the header and a text chunk that announces 2 GiB (in Base64
  // iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJf////3RFWHQ=).
  const auto text_2gib = tiny_header_then(endless_chunk("tEXt"));
  ASSERT_EQ(text_2gib.size(), 41u);
  std::vector<std::uint8_t> bomb_chunk;
  // 1 GiB of zeros. The assertion below checks the whole chunk stays under 2 MiB.
  append_chunk(bomb_chunk, "zTXt", ztxt_bomb(std::size_t{1} << 30));
  ASSERT_LT(bomb_chunk.size(), 1u << 21);
  // None of these files has image data, so each must fail with a format error. The point is that
  // the peak memory stays under 8 MiB, so the announced or inflated bytes are never buffered.
  const std::pair<std::string, std::vector<std::uint8_t>> files[] = {
      {"tEXt", text_2gib},
      {"zTXt", tiny_header_then(endless_chunk("zTXt"))},
      {"iTXt", tiny_header_then(endless_chunk("iTXt"))},
      {"sPLT", tiny_header_then(endless_chunk("sPLT"))},
      {"iCCP", tiny_header_then(endless_chunk("iCCP"))},
      {"unknown", tiny_header_then(endless_chunk("ruSt"))},
      {"zTXt bomb", tiny_header_then(bomb_chunk)},
  };
  for (const auto& [name, png] : files) {
    const std::size_t start = reset_peak_memory();
    const auto image = decode_png_to_rgba(png);
    ASSERT_FALSE(image) << name;
    EXPECT_TRUE(image.error().starts_with(kFormatError)) << name << ": " << image.error();
    EXPECT_LT(peak_memory_growth_since(start), 8u << 20) << name;
  }
}

TEST(DecodePngToRgba, AFileWithLargeChunksBesideItsImageStillDecodes) {
  const auto image = samples::noise(13, 7, 5);
  const auto plain = samples::write_rgba_with_libpng(image, 6, PNG_ALL_FILTERS);
  // The header, then a bomb, a large text and an unknown chunk, then the rest of the file.
  std::vector<std::uint8_t> png(plain.begin(), plain.begin() + 33);
  append_chunk(png, "zTXt", ztxt_bomb(std::size_t{1} << 28));
  std::vector<std::uint8_t> text = {'k', 0};
  // 5 MiB of text under the keyword "k", followed by a 3 MiB unknown chunk. The input already
  // exists before the reset, so only the decoder's own copies count towards the 8 MiB.
  text.resize(5 << 20, 'x');
  append_chunk(png, "tEXt", text);
  append_chunk(png, "ruSt", std::vector<std::uint8_t>(3 << 20, 7));
  png.insert(png.end(), plain.begin() + 33, plain.end());

  const std::size_t start = reset_peak_memory();
  const auto decoded = decode_png_to_rgba(png);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_TRUE(decoded->bytes == image.bytes);
  EXPECT_LT(peak_memory_growth_since(start), 8u << 20);
}

// Files of every colour type and bit depth, with the RGBA8 pixels they must decode to.
struct NativeSample {
  // The description handed to the libpng writer.
  samples::LibpngFile file;
  std::vector<std::uint8_t> rows;  // the file's rows
  std::vector<std::uint8_t> rgba;  // what they must decode to
};

// Builds a seeded 37 x 23 image for one colour type and depth. It draws random samples, packs them
// into the file's row layout and computes the RGBA8 bytes a correct decoder must produce.
NativeSample make_native_sample(int colour_type, int bit_depth, bool with_transparency,
                                bool interlaced) {
  constexpr std::uint32_t kWidth = 37, kHeight = 23;
  std::mt19937 rng(static_cast<unsigned>(colour_type * 100 + bit_depth));
  NativeSample s;
  s.file.width = kWidth;
  s.file.height = kHeight;
  s.file.colour_type = colour_type;
  s.file.bit_depth = bit_depth;
  s.file.interlaced = interlaced;
  const int channels = colour_type == PNG_COLOR_TYPE_GRAY         ? 1
                       : colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : colour_type == PNG_COLOR_TYPE_RGB        ? 3
                       : colour_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                                  : 1;
  const unsigned max_value = (1u << bit_depth) - 1;
  // 16-bit samples are multiples of 257, so that any reduction to 8 bits is exact.
  const auto to8 = [&](unsigned v) { return static_cast<std::uint8_t>(v * 255 / max_value); };
  const auto random_sample = [&] {
    // For 16 bits, a byte is drawn and multiplied by 257 (for example 3 becomes 771), matching the
    // rule above.
    const unsigned v = rng() % (bit_depth == 16 ? 256 : max_value + 1);
    return bit_depth == 16 ? v * 257 : v;
  };
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    // 2^depth entries, capped at 256. For example, depth 1 gives 2 entries and depth 8 gives 256.
    s.file.palette.resize(std::min(256u, max_value + 1));
    for (auto& c : s.file.palette) {
      c = {static_cast<png_byte>(rng()), static_cast<png_byte>(rng()),
           static_cast<png_byte>(rng())};
    }
    if (with_transparency) {
      // tRNS covers only the first half of the entries plus one, so higher indices stay opaque
      // (see the size check further down).
      s.file.transparency.resize(s.file.palette.size() / 2 + 1);
      for (auto& a : s.file.transparency)
        a = static_cast<std::uint8_t>(rng());
    }
  }
  std::vector<unsigned> values(kWidth * kHeight * channels);
  for (auto& v : values)
    v = colour_type == PNG_COLOR_TYPE_PALETTE ? rng() % s.file.palette.size() : random_sample();
  std::vector<unsigned> transparent;  // grey or RGB value given by tRNS: the first pixel's
  if (with_transparency && colour_type != PNG_COLOR_TYPE_PALETTE) {
    // Taking the first pixel's own values guarantees at least one pixel matches the transparent
    // colour.
    transparent.assign(values.begin(), values.begin() + channels);
    for (unsigned v : transparent)
      s.file.transparency.push_back(static_cast<std::uint8_t>(v));
    EXPECT_LE(bit_depth, 8);  // the sample writer stores tRNS values as bytes
  }

  // Pack the rows as the file stores them.
  const std::size_t row_bits = std::size_t{kWidth} * channels * bit_depth;
  // Rounds bits up to whole bytes. For example, 37 one-bit grey samples are 37 bits, which gives 5
  // bytes.
  const std::size_t row_bytes = (row_bits + 7) / 8;
  s.rows.assign(row_bytes * kHeight, 0);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::size_t i = 0; i < std::size_t{kWidth} * channels; ++i) {
      const unsigned v = values[y * kWidth * channels + i];
      std::uint8_t* row = s.rows.data() + y * row_bytes;
      if (bit_depth == 16) {
        row[i * 2] = static_cast<std::uint8_t>(v >> 8);
        row[i * 2 + 1] = static_cast<std::uint8_t>(v);
      } else {
        const std::size_t bit = i * bit_depth;
        // Packs most significant bits first. For example, at depth 2, sample i = 1 starts at bit 2
        // and is shifted left by 8 - 2 - 2 = 4.
        row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bit_depth - bit % 8));
      }
    }
  }
  s.file.rows = s.rows;

  for (std::size_t p = 0; p < std::size_t{kWidth} * kHeight; ++p) {
    const unsigned* v = &values[p * channels];
    std::uint8_t r, g, b, a = 255;
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
      const auto& c = s.file.palette[v[0]];
      r = c.red, g = c.green, b = c.blue;
      if (v[0] < s.file.transparency.size())
        a = s.file.transparency[v[0]];
    } else if (channels <= 2) {
      r = g = b = to8(v[0]);
      if (channels == 2)
        a = to8(v[1]);
    } else {
      r = to8(v[0]), g = to8(v[1]), b = to8(v[2]);
      if (channels == 4)
        a = to8(v[3]);
    }
    // The tRNS match compares raw sample values before scaling, and a matching pixel becomes fully
    // transparent.
    if (!transparent.empty() && std::equal(transparent.begin(), transparent.end(), v))
      a = 0;
    s.rgba.insert(s.rgba.end(), {r, g, b, a});
  }
  return s;
}

// Transparency is tested only at depths up to 8 because the sample writer keeps tRNS values as
// bytes. Four cases add interlacing or tRNS to other types.
TEST(DecodePngToRgba, EveryColourTypeAndBitDepthBecomesRgba8AndRoundTrips) {
  struct Case {
    int colour_type, bit_depth;
    bool transparency, interlaced;
  };
  std::vector<Case> cases;
  for (int depth : {1, 2, 4, 8, 16})
    cases.push_back({PNG_COLOR_TYPE_GRAY, depth, false, false});
  for (int depth : {1, 2, 4, 8})
    cases.push_back({PNG_COLOR_TYPE_GRAY, depth, true, false});
  for (int depth : {1, 2, 4, 8}) {
    cases.push_back({PNG_COLOR_TYPE_PALETTE, depth, false, false});
    cases.push_back({PNG_COLOR_TYPE_PALETTE, depth, true, false});
  }
  for (int type : {PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA}) {
    for (int depth : {8, 16})
      cases.push_back({type, depth, false, false});
  }
  cases.push_back({PNG_COLOR_TYPE_RGB, 8, true, false});
  cases.push_back({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true});
  cases.push_back({PNG_COLOR_TYPE_PALETTE, 4, true, true});
  cases.push_back({PNG_COLOR_TYPE_GRAY, 16, false, true});

  for (const auto& c : cases) {
    SCOPED_TRACE("colour type " + std::to_string(c.colour_type) + ", depth " +
                 std::to_string(c.bit_depth) + (c.transparency ? ", tRNS" : "") +
                 (c.interlaced ? ", interlaced" : ""));
    const auto sample =
        make_native_sample(c.colour_type, c.bit_depth, c.transparency, c.interlaced);
    const auto png = samples::write_with_libpng(sample.file);
    const auto image = decode_png_to_rgba(png);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, sample.file.width);
    EXPECT_EQ(image->height, sample.file.height);
    EXPECT_TRUE(image->bytes == sample.rgba);

    // Re-encoding the decoded RGBA8 and decoding it again must give the same pixels.
    const auto again = encode_rgba_to_png(*image);
    ASSERT_TRUE(again) << again.error();
    const auto back = decode_png_to_rgba(*again);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(back->bytes == sample.rgba);
  }
}

}  // namespace
