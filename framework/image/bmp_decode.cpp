/*
 * Decodes an uncompressed or bitfield BMP file into 8-bit RGBA. read_layout checks the file and
 * info headers and asks the caller's SizeCheck about the dimensions before anything is allocated.
 * It returns spans into the file for the palette and the pixel rows. decode_bmp then sizes the
 * output once and calls convert_row for each row, flipping bottom-up files. Every error is
 * Malformed except a size the check refuses.
 */
#include "framework/image/bmp_decode.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "framework/image/byte_order.h"
#include "framework/image/large_buffer.h"

namespace fw::image {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;
// Far beyond anything a memory can hold; keeps every size computed from the header in range.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 40;

DecodeError bmp_format_error(const char* reason) {
  return DecodeError{DecodeFailure::Malformed, std::string("Format error decoding BMP: ") + reason};
}

// One colour channel of a pixel word: where it sits and how to widen it to 8 bits.
class Channel {
 public:
  Channel() = default;
  // shift_ is the position of the mask's lowest set bit and max_ is the field's largest value. For
  // example, 0x03e0 gives shift 5 and max 31, and a zero mask gives 0 and 0.
  explicit Channel(std::uint32_t mask)
      : mask_(mask),
        shift_(mask ? static_cast<unsigned>(std::countr_zero(mask)) : 0),
        max_(mask >> shift_) {}

  bool present() const { return mask_ != 0; }
  // True when max_ is one less than a power of two, so the mask's bits have no gap. 0x03e0 passes,
  // but 0x0500 gives max 5, and 5 & 6 = 4 fails.
  bool contiguous() const { return (max_ & (max_ + 1)) == 0; }
  std::uint8_t of(std::uint32_t word) const {
    const std::uint32_t v = (word & mask_) >> shift_;
    if (max_ == 255)
      return static_cast<std::uint8_t>(v);
    // Widens with rounding to nearest. With max 31, v = 16 gives (4080 + 15) / 31 = 132 and v = 31
    // gives 255.
    return static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t mask_ = 0;
  unsigned shift_ = 0;
  std::uint32_t max_ = 0;
};

struct BmpLayout {
  std::size_t width = 0;
  std::size_t height = 0;
  bool top_down = false;
  unsigned bits = 0;
  std::array<Channel, 4> channels;        // red, green, blue, alpha; for 16 and 32 bits per pixel
  std::span<const std::uint8_t> palette;  // BGRx entries, for 8 bits per pixel and fewer
  std::span<const std::uint8_t> pixels;
  std::size_t stride = 0;
};

// The fields come from the 14-byte file header and the 40-byte info header. The pixel data offset
// is at 10; width, height, planes, bits, compression and colours used are in the info header. A
// negative height marks rows stored top-down.
DecodeResult<BmpLayout> read_layout(std::span<const std::uint8_t> file, const SizeCheck& check) {
  if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M')
    return bmp_format_error("not a BMP file");
  const std::uint32_t pixel_offset = load_le32(&file[10]);
  const std::uint8_t* info = &file[kFileHeaderSize];
  const std::uint32_t info_size = load_le32(info);
  // Keeping info_size within the file makes after_header a valid offset for the checks below.
  if (info_size < kInfoHeaderSize || info_size > file.size() - kFileHeaderSize)
    return bmp_format_error("invalid header size");
  const auto width = static_cast<std::int32_t>(load_le32(info + 4));
  const auto height = static_cast<std::int32_t>(load_le32(info + 8));
  const unsigned planes = load_le16(info + 12);
  BmpLayout l;
  l.bits = load_le16(info + 14);
  const std::uint32_t compression = load_le32(info + 16);
  const std::uint32_t colours_used = load_le32(info + 32);
  if (width <= 0 || height == 0 || planes != 1)
    return bmp_format_error("invalid image size");
  l.width = static_cast<std::size_t>(width);
  l.top_down = height < 0;
  // Negating in 64 bits keeps the smallest int32 height from overflowing.
  l.height = static_cast<std::size_t>(height < 0 ? -std::int64_t{height} : height);

  std::size_t after_header = kFileHeaderSize + info_size;
  std::array<std::uint32_t, 4> masks{};
  const bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
  if (l.bits == 16 || l.bits == 32) {
    if (bitfields) {
      // The masks end a longer header, or follow the short one.
      const std::size_t mask_count = compression == kBiAlphaBitfields ? 4 : 3;
      // After a 40-byte header the masks follow it, and after_header moves past them. A longer
      // header holds the masks itself, and one of at least 56 bytes also carries the alpha mask.
      const std::size_t at =
          info_size > kInfoHeaderSize ? kFileHeaderSize + kInfoHeaderSize : after_header;
      if (file.size() - at < mask_count * 4)
        return bmp_format_error("truncated colour masks");
      for (std::size_t i = 0; i < mask_count; ++i)
        masks[i] = load_le32(&file[at + i * 4]);
      if (info_size >= kInfoHeaderSize + 16)
        masks[3] = load_le32(&file[kFileHeaderSize + kInfoHeaderSize + 12]);
      if (info_size == kInfoHeaderSize)
        after_header += mask_count * 4;
    } else if (compression == kBiRgb) {
      // Without bitfields, 16 bits means 5 bits per channel and 32 bits means 8, with no alpha.
      masks = l.bits == 16 ? std::array<std::uint32_t, 4>{0x7c00, 0x03e0, 0x001f, 0}
                           : std::array<std::uint32_t, 4>{0xff0000, 0xff00, 0xff, 0};
    } else {
      return bmp_format_error("unsupported compression");
    }
    for (std::size_t i = 0; i < 4; ++i) {
      l.channels[i] = Channel(masks[i]);
      if (!l.channels[i].contiguous())
        return bmp_format_error("invalid colour mask");
    }
  } else if (l.bits == 24 || l.bits == 8 || l.bits == 4 || l.bits == 1) {
    if (compression != kBiRgb)
      return bmp_format_error("unsupported compression");
  } else {
    return bmp_format_error("unsupported bits per pixel");
  }

  // The size is judged before anything of it exists.
  if (auto judged = check(l.width, l.height); !judged)
    return DecodeError{DecodeFailure::Refused, judged.error()};
  // Width and height each fit in 31 bits, so their product cannot overflow 64 bits.
  if (std::uint64_t{l.width} * l.height > kMaxPixels)
    return bmp_format_error("image too large");

  if (l.bits <= 8) {
    const std::size_t most = std::size_t{1} << l.bits;
    // For example, 4 bits with colours_used 0 gives 16 entries, or 64 bytes, which must fit
    // between the header and pixel_offset.
    const std::size_t entries = colours_used == 0 || colours_used > most ? most : colours_used;
    if (after_header > pixel_offset || pixel_offset - after_header < entries * 4)
      return bmp_format_error("truncated palette");
    l.palette = file.subspan(after_header, entries * 4);
  }
  // Rows are padded to 4 bytes. Width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
  l.stride = (l.width * l.bits + 31) / 32 * 4;
  // Dividing rather than multiplying the stride by the height keeps this check from overflowing.
  if (pixel_offset > file.size() || (file.size() - pixel_offset) / l.stride < l.height)
    return bmp_format_error("truncated pixel data");
  l.pixels = file.subspan(pixel_offset, l.stride * l.height);
  return l;
}

void put(std::uint8_t* out, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  out[0] = r;
  out[1] = g;
  out[2] = b;
  out[3] = a;
}

void convert_row(const BmpLayout& l, const std::uint8_t* row, std::uint8_t* out) {
  switch (l.bits) {
    case 24:
      for (std::size_t x = 0; x < l.width; ++x, row += 3, out += 4)
        put(out, row[2], row[1], row[0], 255);
      return;
    case 32:
    case 16: {
      const auto& [r, g, b, a] = l.channels;
      const std::size_t bytes = l.bits / 8;
      for (std::size_t x = 0; x < l.width; ++x, row += bytes, out += 4) {
        const std::uint32_t word = bytes == 4 ? load_le32(row) : load_le16(row);
        put(out, r.of(word), g.of(word), b.of(word), a.present() ? a.of(word) : 255);
      }
      return;
    }
    // Indices are read from the high bits first. At 4 bits, pixel 0 uses shift 4 and pixel 1 uses
    // shift 0. An index past the palette becomes opaque black.
    default: {  // palette indices, packed from the high bits
      const unsigned per_byte = 8 / l.bits;
      const unsigned mask = (1u << l.bits) - 1;
      const std::size_t entries = l.palette.size() / 4;
      for (std::size_t x = 0; x < l.width; ++x, out += 4) {
        const unsigned shift = 8 - l.bits - (x % per_byte) * l.bits;
        const unsigned index = (row[x / per_byte] >> shift) & mask;
        if (index >= entries) {
          put(out, 0, 0, 0, 255);
          continue;
        }
        const std::uint8_t* c = &l.palette[index * 4];
        put(out, c[2], c[1], c[0], 255);
      }
      return;
    }
  }
}

}  // namespace

DecodeResult<RgbaImage> decode_bmp(std::span<const std::uint8_t> file, const SizeCheck& check) {
  FW_TRY(const BmpLayout layout, read_layout(file, check));
  RgbaImage image{layout.width, layout.height, {}};
  const std::size_t stride = image.width * 4;
  reserve_large(image.bytes, stride * image.height);
  image.bytes.resize(stride * image.height);
  for (std::size_t y = 0; y < image.height; ++y) {
    // For a bottom-up file, output row 0 comes from the last stored row.
    const std::size_t stored = layout.top_down ? y : image.height - 1 - y;
    convert_row(layout, &layout.pixels[stored * layout.stride], image.bytes.data() + y * stride);
  }
  return image;
}

}  // namespace fw::image
