#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "native/clipboard-core/large_buffer.h"
#include "native/clipboard-core/png_conversion.h"

namespace tolvan {
namespace {

constexpr std::uint32_t kUnlimited = 0x7fffffff;  // the largest side PNG allows

// Everything the decoding steps share. Owned by the caller of the setjmp frames, so that a
// longjmp out of libpng never skips a destructor.
struct Decoding {
  std::span<const std::uint8_t> input;
  std::size_t position = 0;
  std::string error;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ClipboardImage image;
  std::vector<png_bytep> rows;

  ~Decoding() { png_destroy_read_struct(&png, &info, nullptr); }
};

Decoding& decoding_of(png_structp png) {
  return *static_cast<Decoding*>(png_get_error_ptr(png));
}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  decoding_of(png).error = "Format error decoding PNG: ";
  decoding_of(png).error += message;
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_input(png_structp png, png_bytep out, png_size_t length) {
  Decoding& d = decoding_of(png);
  if (d.input.size() - d.position < length)
    png_error(png, "unexpected end of file");
  std::memcpy(out, d.input.data() + d.position, length);
  d.position += length;
}

// Opens the decoder and reads the signature and every chunk before the image data. Of the
// ancillary chunks only tRNS matters for the pixels: every other one (text, compressed text,
// palettes, profiles, anything unknown) is skipped unread, whatever length it announces, so none
// makes the decoder allocate or inflate anything.
bool read_header(Decoding& d) {
  if (setjmp(png_jmpbuf(d.png)))
    return false;
  png_set_read_fn(d.png, &d, read_input);
  png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_user_limits(d.png, kUnlimited, kUnlimited);
  png_set_chunk_malloc_max(d.png, 0);
  png_read_info(d.png, d.info);
  return true;
}

// Asks libpng for 8-bit RGBA whatever the file holds, then decodes every row into the image.
bool read_pixels(Decoding& d) {
  if (setjmp(png_jmpbuf(d.png)))
    return false;
  png_set_user_limits(d.png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(d.png, kMaxDecoderAllocation);

  const png_byte colour_type = png_get_color_type(d.png, d.info);
  const png_byte bit_depth = png_get_bit_depth(d.png, d.info);
  if (colour_type == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(d.png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
    png_set_expand_gray_1_2_4_to_8(d.png);
  if (png_get_valid(d.png, d.info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(d.png);
  if (bit_depth == 16)
    png_set_scale_16(d.png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(d.png);
  }
  if (!(colour_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(d.png, d.info, PNG_INFO_tRNS)) {
    png_set_filler(d.png, 0xff, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  const std::size_t row_bytes = d.image.width * 4;
  if (png_get_rowbytes(d.png, d.info) != row_bytes)
    png_error(d.png, "unexpected row layout");

  const std::size_t size = row_bytes * d.image.height;
  reserve_large(d.image.bytes, size);
  d.image.bytes.resize(size);
  d.rows.resize(d.image.height);
  for (std::size_t y = 0; y < d.image.height; ++y)
    d.rows[y] = d.image.bytes.data() + y * row_bytes;
  png_read_image(d.png, d.rows.data());
  return true;
}

}  // namespace

fw::Result<ClipboardImage> decode_png_to_rgba(std::span<const std::uint8_t> png) {
  if (png.size() > kMaxPngBytes)
    return fw::fail("Clipboard image exceeds 16 MiB");

  Decoding d;
  d.input = png;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, on_error, on_warning);
  if (d.png)
    d.info = png_create_info_struct(d.png);
  if (!d.info)
    return fw::fail("PNG decoder could not be created: out of memory");
  if (!read_header(d))
    return fw::fail(std::move(d.error));

  // The header alone decides whether the image may be decoded at all.
  d.image.width = png_get_image_width(d.png, d.info);
  d.image.height = png_get_image_height(d.png, d.info);
  FW_CHECK(checked_rgba_len(d.image.width, d.image.height));

  if (!read_pixels(d))
    return fw::fail(std::move(d.error));
  return std::move(d.image);
}

}  // namespace tolvan
