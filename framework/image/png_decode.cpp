/*
 * Decodes a PNG in three stages: read_png_chunks checks the file and gathers the header, palette,
 * transparency and zlib data; libdeflate inflates that data into one buffer of exactly the
 * filtered size; then the rows are unfiltered and turned into 8-bit RGBA. Non-interlaced 8-bit
 * RGBA takes a shortcut that inflates into the output image itself and unfilters in place; every
 * other kind goes through a scratch buffer, pass by pass, with a PngPixelConverter placing pixels
 * into the image. Any error returns before an image is handed back.
 */
#include "framework/image/png_decode.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/image/large_buffer.h"
#include "framework/image/png_chunks.h"
#include "framework/image/png_pixels.h"
#include "framework/image/png_unfilter.h"

namespace fw::image {
namespace {

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Inflates the image data into exactly `size` bytes at `out`: a stream that gives fewer or more
// is refused.
DecodeResult<void> inflate_exactly(std::span<const std::uint8_t> zlib, std::uint8_t* out,
                                   std::size_t size) {
  const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor)
    return png_format_error("out of memory");
  std::size_t consumed = 0;
  // With no output-length pointer, libdeflate requires the output to be filled exactly: fewer
  // bytes give SHORT_OUTPUT, a stream needing more room gives INSUFFICIENT_SPACE.
  switch (libdeflate_zlib_decompress_ex(decompressor.get(), zlib.data(), zlib.size(), out, size,
                                        &consumed, nullptr)) {
    case LIBDEFLATE_SUCCESS:
      return {};
    case LIBDEFLATE_SHORT_OUTPUT:
      return png_format_error("not enough image data");
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return png_format_error("too much image data");
    default:
      return png_format_error("invalid compressed image data");
  }
}

unsigned filter_distance(const PngHeader& header) {
  // Bytes back to the same channel of the previous pixel. Example: 8-bit RGB gives 3, 16-bit RGBA
  // 8, and any sub-byte depth 1.
  return std::max(1u, png_bits_per_pixel(header) / 8);
}

// Reconstructs the rows of one pass in place, from `data` on, and hands each to `emit` with its
// row number within the pass. Gives the bytes the pass took.
template <class Emit>
DecodeResult<std::size_t> unfilter_pass(const PngHeader& header, const PngPass& pass,
                                        std::uint8_t* data, const std::uint8_t* zeros, Emit emit) {
  const std::size_t columns = pass.columns(header.width);
  const std::size_t rows = pass.rows(header.height);
  // Small interlaced images can have empty Adam7 passes; such a pass takes no bytes from the
  // stream.
  if (columns == 0 || rows == 0)
    return std::size_t{0};
  const std::size_t row_bytes = png_row_bytes(header, columns);
  const unsigned distance = filter_distance(header);
  // The row above the first row is treated as all zeros.
  const std::uint8_t* prior = zeros;
  for (std::size_t y = 0; y < rows; ++y) {
    // Each row in the stream is one filter-type byte followed by row_bytes of data.
    std::uint8_t* row = data + y * (row_bytes + 1);
    if (!unfilter_row(row[0], row + 1, row + 1, prior, row_bytes, distance))
      return png_format_error("invalid filter type");
    // Each row is reconstructed in place and converted at once, so it must stay intact because it
    // serves as `prior` for the next row.
    emit(row + 1, columns, y);
    prior = row + 1;
  }
  // Tells the caller where the next pass's rows begin.
  return rows * (row_bytes + 1);
}

// 8-bit RGBA without interlace, the usual screenshot: the rows are inflated straight into the
// image's own buffer and moved up over their filter bytes as they are reconstructed.
DecodeResult<RgbaImage> decode_plain_rgba8(const PngChunks& chunks) {
  const PngHeader& h = chunks.header;
  const std::size_t row_bytes = std::size_t{h.width} * 4;
  const std::size_t filtered = png_filtered_size(h);
  RgbaImage image{h.width, h.height, {}};
  // Sized for the filtered data, which is height bytes longer than the pixels, so inflating needs
  // no second buffer.
  reserve_large(image.bytes, filtered);
  image.bytes.resize(filtered);
  std::uint8_t* data = image.bytes.data();
  FW_CHECK(inflate_exactly(chunks.image_data, data, filtered));
  const std::vector<std::uint8_t> zeros(row_bytes, 0);
  const std::uint8_t* prior = zeros.data();
  for (std::size_t y = 0; y < h.height; ++y) {
    const std::uint8_t* in = data + y * (row_bytes + 1);
    // The output trails the input by y + 1 bytes: each row shifts down over its own filter byte
    // and those of the rows above. Example: row 0 reads from byte 1 and writes from 0, row 1 reads
    // from 401 and writes from 400 when row_bytes is 400.
    std::uint8_t* out = data + y * row_bytes;
    if (!unfilter_row(in[0], in + 1, out, prior, row_bytes, 4))
      return png_format_error("invalid filter type");
    prior = out;
  }
  // Drops the last height bytes, which held filter bytes now squeezed out.
  image.bytes.resize(row_bytes * h.height);
  return image;
}

DecodeResult<RgbaImage> decode_any(const PngChunks& chunks) {
  const PngHeader& h = chunks.header;
  const std::size_t filtered = png_filtered_size(h);
  // Unlike the fast path, the rows are converted to RGBA, so the filtered data needs its own
  // buffer.
  const std::unique_ptr<std::uint8_t[]> data = allocate_large(filtered);
  FW_CHECK(inflate_exactly(chunks.image_data, data.get(), filtered));

  RgbaImage image{h.width, h.height, {}};
  reserve_large(image.bytes, image.width * image.height * 4);
  image.bytes.resize(image.width * image.height * 4);
  const PngPixelConverter converter(chunks);
  // A zero row of full width is long enough for every pass, since no pass has more columns than
  // the image.
  const std::vector<std::uint8_t> zeros(png_row_bytes(h, h.width), 0);
  const std::size_t stride = image.width * 4;
  std::uint8_t* at = data.get();
  // Passes lie back to back in the stream, so `at` moves past each pass's bytes in order.
  const auto run_pass = [&](const PngPass& pass) -> DecodeResult<void> {
    FW_TRY(const std::size_t used,
           unfilter_pass(h, pass, at, zeros.data(),
                         [&](const std::uint8_t* row, std::size_t columns, std::size_t y) {
                           std::uint8_t* out =
                               image.bytes.data() + (pass.y0 + y * pass.dy) * stride + pass.x0 * 4;
                           converter.convert(row, columns, out, pass.dx * 4);
                         }));
    at += used;
    return {};
  };
  if (!h.interlaced) {
    FW_CHECK(run_pass(kPngWholeImage));
  } else {
    for (const PngPass& pass : kAdam7Passes)
      FW_CHECK(run_pass(pass));
  }
  return image;
}

}  // namespace

DecodeResult<RgbaImage> decode_png(std::span<const std::uint8_t> file, const SizeCheck& check) {
  FW_TRY(const PngChunks chunks, read_png_chunks(file, check));
  const PngHeader& h = chunks.header;
  // The only layout whose filtered rows already hold the output bytes as they are, so it can skip
  // conversion.
  if (h.colour_type == kPngRgba && h.bit_depth == 8 && !h.interlaced)
    return decode_plain_rgba8(chunks);
  return decode_any(chunks);
}

}  // namespace fw::image
