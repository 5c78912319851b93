/*
 * Walks a PNG file chunk by chunk, checking the signature, lengths, type letters and CRCs, and
 * hands IHDR, PLTE, tRNS and IDAT to small readers that fill one shared Reader. The Reader's flags
 * enforce order: IHDR must come first and is judged by the size check before anything is
 * allocated, PLTE and tRNS count only before image data, and IDAT chunks must be consecutive.
 * Image data stays a view into the file when it lies in one chunk; later pieces are joined into
 * one buffer. Reaching IEND gives back the gathered PngChunks, from which the pixels are decoded.
 */
#include "framework/image/png_chunks.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/image/byte_order.h"
#include "framework/image/large_buffer.h"

namespace fw::image {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t kMaxChunkLength = 0x7fffffff;
// Each side is at most 2^31 - 1, as PNG allows; their product then fits easily in 64 bits.
constexpr std::uint32_t kMaxSide = 0x7fffffff;
// Far beyond anything a memory can hold; keeps every size computed from the header in range.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 40;

using ChunkType = std::array<char, 4>;

constexpr ChunkType kIhdr{'I', 'H', 'D', 'R'};
constexpr ChunkType kPlte{'P', 'L', 'T', 'E'};
constexpr ChunkType kIdat{'I', 'D', 'A', 'T'};
constexpr ChunkType kIend{'I', 'E', 'N', 'D'};
constexpr ChunkType kTrns{'t', 'R', 'N', 'S'};

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A critical chunk's type starts with a capital letter.
bool is_critical(const ChunkType& type) {
  return type[0] >= 'A' && type[0] <= 'Z';
}

bool valid_depth(std::uint8_t colour_type, std::uint8_t depth) {
  switch (colour_type) {
    case kPngGrey:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case kPngPalette:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case kPngRgb:
    case kPngGreyAlpha:
    case kPngRgba:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// The most zlib data that can hold the filtered rows: room for stored blocks and generous slack
// for encoders that compress badly, but nothing like a stream that inflates far beyond the image.
std::size_t image_data_bound(const PngHeader& header) {
  // Example: a 100x100 8-bit RGBA image filters to 100 * (400 + 1) = 40100 bytes, so at most 40100
  // + 10025 + 4096 = 54221 bytes of zlib data are accepted.
  const std::size_t filtered = png_filtered_size(header);
  return filtered + filtered / 4 + 4096;
}

// State shared by the chunk readers while one file is walked; `chunks` is what the walk returns.
struct Reader {
  PngChunks chunks;
  bool seen_header = false;
  bool seen_palette = false;
  bool seen_transparency = false;
  std::size_t palette_entries = 0;
  // NotYet until the first IDAT, Reading through a run of IDATs, Done once any other chunk follows
  // them, which makes a later IDAT an error.
  enum class ImageData { NotYet, Reading, Done } image_data = ImageData::NotYet;
  // Set from the header; no IDAT is read before the header, so it is always set when used.
  std::size_t image_data_limit = 0;
};

DecodeResult<void> read_header(Reader& r, std::span<const std::uint8_t> data,
                               const SizeCheck& check) {
  if (data.size() != 13)
    return png_format_error("IHDR: invalid length");
  PngHeader& h = r.chunks.header;
  h.width = load_be32(&data[0]);
  h.height = load_be32(&data[4]);
  h.bit_depth = data[8];
  h.colour_type = data[9];
  if (h.width == 0 || h.width > kMaxSide || h.height == 0 || h.height > kMaxSide)
    return png_format_error("IHDR: invalid image size");
  if (!valid_depth(h.colour_type, h.bit_depth))
    return png_format_error("IHDR: invalid colour type or bit depth");
  // Bytes 10 to 12 are compression, filter and interlace method; only 0, 0 and 0 or 1 (Adam7) are
  // defined.
  if (data[10] != 0 || data[11] != 0 || data[12] > 1)
    return png_format_error("IHDR: invalid compression, filter or interlace method");
  h.interlaced = data[12] == 1;

  // The size is judged before anything of it exists.
  if (auto judged = check(h.width, h.height); !judged)
    return DecodeError{DecodeFailure::Refused, judged.error()};
  // Comes after `check`, so a size the caller refuses is reported as Refused rather than
  // Malformed.
  if (std::uint64_t{h.width} * h.height > kMaxPixels)
    return png_format_error("IHDR: image too large");
  r.image_data_limit = image_data_bound(h);
  r.seen_header = true;
  return {};
}

// A palette matters only to a palette image; any other image ignores it, wherever it stands.
DecodeResult<void> read_palette(Reader& r, std::span<const std::uint8_t> data) {
  // Once image data has begun, a late PLTE is skipped rather than treated as an error.
  if (r.chunks.header.colour_type != kPngPalette || r.image_data != Reader::ImageData::NotYet)
    return {};
  if (r.seen_palette)
    return png_format_error("PLTE: duplicate");
  const std::size_t entries = data.size() / 3;
  // Example: 12 bytes give 4 entries; 13 bytes or 0 bytes are rejected, as are more than 768
  // bytes.
  if (data.size() % 3 != 0 || entries == 0 || entries > 256)
    return png_format_error("PLTE: invalid length");
  r.seen_palette = true;
  // Clears entries the palette lacks back to opaque black, so out-of-range indices decode to a
  // defined colour.
  r.chunks.palette.fill({0, 0, 0, 255});
  for (std::size_t i = 0; i < entries; ++i)
    r.chunks.palette[i] = {data[i * 3], data[i * 3 + 1], data[i * 3 + 2], 255};
  r.palette_entries = entries;
  return {};
}

// A tRNS chunk that does not fit the image is ignored, as viewers commonly do; a grey or RGB
// value is taken in the bits the image's samples have.
void read_transparency(Reader& r, std::span<const std::uint8_t> data) {
  const PngHeader& h = r.chunks.header;
  // Keeps only the bits a sample of this depth can hold: at depth 4, 0x0013 becomes 3; at depth 16
  // nothing is dropped.
  const unsigned max = (1u << h.bit_depth) - 1;
  if (r.seen_transparency || r.image_data != Reader::ImageData::NotYet)
    return;
  // Set even when the chunk is then ignored, so only the first tRNS is ever looked at.
  r.seen_transparency = true;
  switch (h.colour_type) {
    case kPngPalette:
      // Alphas beyond the palette's length do not fit; fewer than the palette leave the remaining
      // entries opaque.
      if (!r.seen_palette || data.empty() || data.size() > r.palette_entries)
        return;
      for (std::size_t i = 0; i < data.size(); ++i)
        r.chunks.palette[i][3] = data[i];
      return;
    case kPngGrey:
      if (data.size() != 2)
        return;
      r.chunks.transparent_colour = {{static_cast<std::uint16_t>(load_be16(&data[0]) & max), 0, 0}};
      return;
    case kPngRgb:
      if (data.size() != 6)
        return;
      r.chunks.transparent_colour = {{static_cast<std::uint16_t>(load_be16(&data[0]) & max),
                                      static_cast<std::uint16_t>(load_be16(&data[2]) & max),
                                      static_cast<std::uint16_t>(load_be16(&data[4]) & max)}};
      return;
    default:
      return;
  }
}

// `rest` is what follows the chunk in the file: the most that further image data can add.
DecodeResult<void> read_image_data(Reader& r, std::span<const std::uint8_t> data,
                                   std::size_t rest) {
  PngChunks& c = r.chunks;
  if (r.image_data == Reader::ImageData::Done)
    return png_format_error("IDAT: not consecutive");
  if (c.header.colour_type == kPngPalette && !r.seen_palette)
    return png_format_error("missing PLTE");
  // Cannot underflow: each accepted chunk passed this test, so the data held never exceeds the
  // limit.
  if (data.size() > r.image_data_limit - c.image_data.size())
    return png_format_error("IDAT: too much image data");
  // The first chunk is only viewed in place; a file with one IDAT copies nothing.
  if (r.image_data == Reader::ImageData::NotYet) {
    c.image_data = data;
    r.image_data = Reader::ImageData::Reading;
    return {};
  }
  if (c.joined_data.empty()) {
    // Reserved once, so that joining costs one copy; pages never written cost nothing.
    reserve_large(c.joined_data,
                  std::min(r.image_data_limit, c.image_data.size() + data.size() + rest));
    c.joined_data.assign(c.image_data.begin(), c.image_data.end());
  }
  c.joined_data.insert(c.joined_data.end(), data.begin(), data.end());
  // Taken again after each insert so that the view follows the vector's storage.
  c.image_data = c.joined_data;
  return {};
}

}  // namespace

DecodeError png_format_error(const char* reason) {
  return DecodeError{DecodeFailure::Malformed, std::string("Format error decoding PNG: ") + reason};
}

DecodeResult<PngChunks> read_png_chunks(std::span<const std::uint8_t> file,
                                        const SizeCheck& check) {
  // Every later read relies on `at` never passing file.size(), so each subtraction below stays
  // non-negative.
  if (file.size() < sizeof kSignature || !std::equal(kSignature, kSignature + 8, file.begin()))
    return png_format_error("not a PNG file");
  Reader r;
  for (std::size_t at = sizeof kSignature;;) {
    if (file.size() - at < 8)
      return png_format_error("unexpected end of file");
    const std::uint32_t length = load_be32(&file[at]);
    ChunkType type;
    std::memcpy(type.data(), &file[at + 4], 4);
    if (length > kMaxChunkLength)
      return png_format_error("chunk length out of range");
    if (!std::all_of(type.begin(), type.end(), is_letter))
      return png_format_error("invalid chunk type");
    // Written as a subtraction so that at + length + 12 is never formed and cannot overflow.
    if (file.size() - at - 8 < std::size_t{length} + 4)
      return png_format_error("unexpected end of file");
    const auto data = file.subspan(at + 8, length);
    const std::uint32_t crc = load_be32(&file[at + 8 + length]);
    // The CRC covers the type and the data, not the length field.
    if (libdeflate_crc32(0, &file[at + 4], std::size_t{length} + 4) != crc)
      return png_format_error("CRC error");
    at += std::size_t{length} + 12;

    // Only IHDR may come first; its data goes to `check` before any other chunk is examined.
    if (!r.seen_header) {
      if (type != kIhdr)
        return png_format_error("missing IHDR");
      FW_CHECK(read_header(r, data, check));
      continue;
    }
    if (type == kIdat) {
      FW_CHECK(read_image_data(r, data, file.size() - at));
      continue;
    }
    // Any chunk other than IDAT ends the run of image data.
    if (r.image_data == Reader::ImageData::Reading)
      r.image_data = Reader::ImageData::Done;
    if (type == kIend) {
      if (r.image_data == Reader::ImageData::NotYet)
        return png_format_error("missing IDAT");
      // Moving a vector keeps its heap buffer, so image_data stays valid when it views
      // joined_data.
      return std::move(r.chunks);
    }
    if (type == kIhdr)
      return png_format_error("IHDR: duplicate");
    if (type == kPlte) {
      FW_CHECK(read_palette(r, data));
    } else if (type == kTrns) {
      read_transparency(r, data);
    } else if (is_critical(type)) {
      return png_format_error("unknown critical chunk");
    }
  }
}

}  // namespace fw::image
