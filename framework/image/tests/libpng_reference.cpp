/*
 * Wraps libpng's row API for tests: read decodes a PNG held in memory into 8-bit RGBA, and write
 * builds a PNG from rows in the file's own layout. libpng reports errors through on_error, which
 * longjmps back to the setjmp of whichever helper is running. So each helper that calls libpng
 * sets its own jump point and returns false from it. ReadState and WriteState own libpng's
 * structures and release them in their destructors, which run only after those helpers have
 * returned.
 */
#include "framework/image/tests/libpng_reference.h"

#include <csetjmp>
#include <cstring>

namespace fw::image::reference {
namespace {

// Read cursor over the file: at counts the bytes handed to libpng so far and never exceeds the
// size.
struct Input {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// Never returns to libpng; control goes to the latest setjmp on this png's jump buffer.
[[noreturn]] void on_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
// Warnings are ignored.
void on_warning(png_structp, png_const_charp) {}

void read_input(png_structp png, png_bytep out, png_size_t length) {
  auto& in = *static_cast<Input*>(png_get_io_ptr(png));
  // Written as remaining < length, so at + length is never formed and cannot overflow.
  if (in.bytes.size() - in.at < length)
    png_error(png, "unexpected end of file");
  std::memcpy(out, in.bytes.data() + in.at, length);
  in.at += length;
}

struct ReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Input input;
  std::vector<png_bytep> rows;
  ~ReadState() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Every step that can longjmp runs in here, with nothing to destroy on the way out.
bool read_header(ReadState& s, std::size_t max_pixels, std::uint32_t& width,
                 std::uint32_t& height) {
  if (setjmp(png_jmpbuf(s.png)))
    return false;
  png_set_read_fn(s.png, &s.input, read_input);
  // A CRC error in any chunk, critical or ancillary, ends the read.
  png_set_crc_action(s.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  // Unknown chunks are dropped rather than kept.
  png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  // Raises libpng's width and height limits to 0x7fffffff, leaving max_pixels as the size check.
  png_set_user_limits(s.png, 0x7fffffff, 0x7fffffff);
  png_read_info(s.png, s.info);
  width = png_get_image_width(s.png, s.info);
  height = png_get_image_height(s.png, s.info);
  // Checked before anything of the image's size is allocated; the product is taken in size_t.
  if (std::size_t{width} * height > max_pixels)
    return false;
  const png_byte colour_type = png_get_color_type(s.png, s.info);
  const png_byte bit_depth = png_get_bit_depth(s.png, s.info);
  // The transforms below bring every colour type and depth to 8-bit RGBA: palette and low-bit grey
  // expanded to 8 bits, tRNS turned into alpha, 16 bits scaled, and grey copied to RGB.
  if (colour_type == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(s.png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
    png_set_expand_gray_1_2_4_to_8(s.png);
  const bool has_trns = png_get_valid(s.png, s.info, PNG_INFO_tRNS);
  if (has_trns)
    png_set_tRNS_to_alpha(s.png);
  if (bit_depth == 16)
    png_set_scale_16(s.png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(s.png);
  // Adds filler alpha 0xff only where neither an alpha channel nor tRNS supplies one.
  if (!(colour_type & PNG_COLOR_MASK_ALPHA) && !has_trns)
    png_set_filler(s.png, 0xff, PNG_FILLER_AFTER);
  // Makes png_read_image deinterlace Adam7 images into whole rows.
  png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  // After the transforms a row must be exactly 4 bytes per pixel, for example 84 bytes at width
  // 21; otherwise the file is refused.
  return png_get_rowbytes(s.png, s.info) == std::size_t{width} * 4;
}

bool read_rows(ReadState& s) {
  if (setjmp(png_jmpbuf(s.png)))
    return false;
  // Reads every row, then reads on through IEND, so errors in trailing chunks also fail the read.
  png_read_image(s.png, s.rows.data());
  png_read_end(s.png, nullptr);
  return true;
}

template <class Output>
bool read(std::span<const std::uint8_t> file, std::size_t max_pixels, Output output) {
  ReadState s;
  s.input.bytes = file;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!s.png)
    return false;
  s.info = png_create_info_struct(s.png);
  std::uint32_t width = 0, height = 0;
  if (!s.info || !read_header(s, max_pixels, width, height))
    return false;
  // output can refuse the dimensions by returning null.
  std::uint8_t* pixels = output(width, height);
  if (!pixels)
    return false;
  s.rows.resize(height);
  // Row y starts y * width * 4 bytes into the buffer.
  for (std::size_t y = 0; y < height; ++y)
    s.rows[y] = pixels + y * std::size_t{width} * 4;
  return read_rows(s);
}

struct WriteState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<std::uint8_t> out;
  ~WriteState() { png_destroy_write_struct(&png, &info); }
};

void append_output(png_structp png, png_bytep data, png_size_t length) {
  auto& out = *static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out.insert(out.end(), data, data + length);
}

bool write(WriteState& s, const LibpngFile& f) {
  if (setjmp(png_jmpbuf(s.png)))
    return false;
  // Output is appended to s.out, and no flush function is given.
  png_set_write_fn(s.png, &s.out, append_output, nullptr);
  png_set_check_for_invalid_index(s.png, 0);  // palette indices beyond the palette are wanted
  png_set_IHDR(s.png, s.info, f.width, f.height, f.bit_depth, f.colour_type,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!f.palette.empty())
    png_set_PLTE(s.png, s.info, f.palette.data(), static_cast<int>(f.palette.size()));
  if (!f.palette_alpha.empty()) {
    png_set_tRNS(s.png, s.info, f.palette_alpha.data(), static_cast<int>(f.palette_alpha.size()),
                 nullptr);
  }
  if (f.transparent) {
    png_color_16 colour = *f.transparent;
    png_set_tRNS(s.png, s.info, nullptr, 0, &colour);
  }
  // zlib_level and filters go to libpng unchanged.
  png_set_compression_level(s.png, f.zlib_level);
  png_set_filter(s.png, PNG_FILTER_TYPE_BASE, f.filters);
  png_write_info(s.png, s.info);
  // The row length in the file's own layout; f.rows must hold height rows of this many bytes back
  // to back.
  const std::size_t row_bytes = png_get_rowbytes(s.png, s.info);
  std::vector<png_bytep> rows(f.height);
  for (std::size_t y = 0; y < f.height; ++y)
    rows[y] = const_cast<png_bytep>(f.rows.data() + y * row_bytes);
  png_write_image(s.png, rows.data());
  png_write_end(s.png, nullptr);
  return true;
}

}  // namespace

std::optional<RgbaImage> read_with_libpng(std::span<const std::uint8_t> file,
                                          std::size_t max_pixels) {
  RgbaImage image;
  const bool ok = read(file, max_pixels, [&](std::uint32_t width, std::uint32_t height) {
    // Allocates only once the header has been read and the size accepted.
    image = RgbaImage{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    return image.bytes.data();
  });
  if (!ok)
    return std::nullopt;
  return image;
}

bool read_with_libpng_into(std::span<const std::uint8_t> file, std::span<std::uint8_t> out) {
  // The pixel limit comes from the buffer's size, and the image must fill the buffer exactly.
  return read(file, out.size() / 4, [&](std::uint32_t width, std::uint32_t height) {
    return std::size_t{width} * height * 4 == out.size() ? out.data() : nullptr;
  });
}

std::vector<std::uint8_t> write_with_libpng(const LibpngFile& file) {
  WriteState s;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  // A failed png_create_write_struct leaves info null, so both creation failures return the empty
  // vector.
  s.info = s.png ? png_create_info_struct(s.png) : nullptr;
  if (!s.info || !write(s, file))
    return {};
  // An empty result means libpng failed.
  return std::move(s.out);
}

}  // namespace fw::image::reference
