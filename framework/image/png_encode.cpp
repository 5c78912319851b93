#include "framework/image/png_encode.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/image/large_buffer.h"
#include "framework/image/png_filter.h"

namespace fw::image {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
constexpr std::size_t kHeaderDataBytes = 13;
// Signature, IHDR, the IDAT chunk's frame and IEND around the compressed image data.
constexpr std::size_t kFileOverhead =
    sizeof kSignature + kChunkOverhead + kHeaderDataBytes + kChunkOverhead + kChunkOverhead;
constexpr int kFastestLevel = 1;
constexpr std::size_t kMaxSide = 0x7fffffff;
constexpr std::size_t kCompressorSlack = 64;

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

void put_u32(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
}

// Writes a chunk whose data is already in place at chunk + 8; returns the end of the chunk.
std::uint8_t* close_chunk(std::uint8_t* chunk, const char (&type)[5], std::uint32_t length) {
  put_u32(chunk, length);
  std::memcpy(chunk + 4, type, 4);
  put_u32(chunk + 8 + length, libdeflate_crc32(0, chunk + 4, length + 4));
  return chunk + kChunkOverhead + length;
}

// The filtered image data: each row as a filter type byte followed by the filtered pixels.
std::unique_ptr<std::uint8_t[]> filter_image(std::size_t width, std::size_t height,
                                             const std::uint8_t* rgba, std::size_t& size) {
  const std::size_t row_bytes = width * 4;
  size = height * (row_bytes + 1);
  auto filtered = allocate_large(size);
  const std::vector<std::uint8_t> zero_row(row_bytes, 0);
  const std::uint8_t* prior = zero_row.data();
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba + y * row_bytes;
    filter_row_adaptive(row, prior, row_bytes, filtered.get() + y * (row_bytes + 1));
    prior = row;
  }
  return filtered;
}

}  // namespace

Result<std::vector<std::uint8_t>, EncodeError> encode_png(std::size_t width, std::size_t height,
                                                          std::span<const std::uint8_t> rgba,
                                                          std::size_t max_file_bytes) {
  if (width == 0 || width > kMaxSide || height == 0 || height > kMaxSide ||
      rgba.size() != width * height * 4) {
    return EncodeError{EncodeFailure::InvalidImage, "Encoding error: invalid image"};
  }
  const auto too_large = [] {
    return EncodeError{EncodeFailure::TooLarge, "Encoding error: the file is too large"};
  };
  if (max_file_bytes <= kFileOverhead)
    return too_large();

  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(kFastestLevel));
  if (!compressor) {
    return EncodeError{EncodeFailure::OutOfMemory,
                       "Encoding error: out of memory for the deflate compressor"};
  }
  std::size_t filtered_size = 0;
  const auto filtered = filter_image(width, height, rgba.data(), filtered_size);

  // Compress straight into the file, bounded by the largest file allowed: data that does not fit
  // makes the file too large. libdeflate writes whole words at a time and gives up a few bytes
  // before the end of its room, so the room it gets reaches a little past the limit.
  const std::size_t data_offset = sizeof kSignature + kChunkOverhead + kHeaderDataBytes + 8;
  const std::size_t data_room = max_file_bytes - kFileOverhead;
  const std::size_t bound =
      std::min(libdeflate_zlib_compress_bound(compressor.get(), filtered_size),
               data_room + kCompressorSlack);
  auto file = allocate_large(data_offset + bound + kChunkOverhead + 4);
  const std::size_t data_size = libdeflate_zlib_compress(
      compressor.get(), filtered.get(), filtered_size, file.get() + data_offset, bound);
  if (data_size == 0 || data_size > data_room)
    return too_large();

  std::uint8_t* out = file.get();
  std::memcpy(out, kSignature, sizeof kSignature);
  out += sizeof kSignature;
  std::uint8_t* header = out + 8;
  put_u32(header, static_cast<std::uint32_t>(width));
  put_u32(header + 4, static_cast<std::uint32_t>(height));
  header[8] = 8;   // bit depth
  header[9] = 6;   // colour type: truecolour with alpha
  header[10] = 0;  // compression method: deflate
  header[11] = 0;  // filter method: adaptive, five types
  header[12] = 0;  // no interlace
  out = close_chunk(out, "IHDR", kHeaderDataBytes);
  out = close_chunk(out, "IDAT", static_cast<std::uint32_t>(data_size));
  out = close_chunk(out, "IEND", 0);

  const auto file_size = static_cast<std::size_t>(out - file.get());
  std::vector<std::uint8_t> png;
  reserve_large(png, file_size);
  png.assign(file.get(), out);
  return png;
}

}  // namespace fw::image
