/*
 * Converts rows in a PNG file's own sample layout into 8-bit RGBA. The constructor settles once
 * what the header and tRNS decide: a 256-entry RGBA table for palette images and for grey of 8
 * bits or fewer, and the tRNS colour for the other types. convert then picks a path by colour type
 * and bit depth. It either looks each sample up in that table or reads the samples directly, and
 * writes one pixel every `step` bytes of output.
 */
#include "framework/image/png_pixels.h"

#include <cstring>

#include "framework/image/byte_order.h"

namespace fw::image {
namespace {

// Writes one RGBA pixel to out[0..3].
void put(std::uint8_t* out, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  out[0] = r;
  out[1] = g;
  out[2] = b;
  out[3] = a;
}

}  // namespace

PngPixelConverter::PngPixelConverter(const PngChunks& chunks) : header_(chunks.header) {
  if (chunks.transparent_colour) {
    transparent_ = *chunks.transparent_colour;
    has_transparent_ = true;
  }
  // Palette images take their table from the palette chunk as it stands.
  if (header_.colour_type == kPngPalette) {
    lookup_ = chunks.palette;
  } else if (header_.colour_type == kPngGrey && header_.bit_depth <= 8) {
    // Spreads the grey levels evenly over 0..255: at depth 2, max is 3 and levels 0, 1, 2, 3
    // become 0, 85, 170, 255; entries above max stay zero from the member initializer.
    const unsigned max = (1u << header_.bit_depth) - 1;
    for (unsigned v = 0; v <= max; ++v) {
      const auto grey = static_cast<std::uint8_t>(v * 255 / max);
      const bool clear = has_transparent_ && transparent_[0] == v;
      lookup_[v] = {grey, grey, grey, static_cast<std::uint8_t>(clear ? 0 : 255)};
    }
  }
}

void PngPixelConverter::convert(const std::uint8_t* row, std::size_t count, std::uint8_t* out,
                                std::size_t step) const {
  const unsigned depth = header_.bit_depth;
  // Must match the constructor's condition, since only these types have a filled table.
  const bool indexed =
      header_.colour_type == kPngPalette || (header_.colour_type == kPngGrey && depth <= 8);
  if (indexed) {
    if (depth == 8) {
      for (std::size_t i = 0; i < count; ++i, out += step)
        std::memcpy(out, lookup_[row[i]].data(), 4);
      return;
    }
    // Sub-byte samples are packed from the high bits down: at depth 4 there are two per byte,
    // pixel 0 at shift 4 and pixel 1 at shift 0.
    const unsigned per_byte = 8 / depth;
    const unsigned mask = (1u << depth) - 1;
    for (std::size_t i = 0; i < count; ++i, out += step) {
      const unsigned shift = 8 - depth - (i % per_byte) * depth;
      std::memcpy(out, lookup_[(row[i / per_byte] >> shift) & mask].data(), 4);
    }
    return;
  }
  // Compares unscaled sample values, so at 16 bits the match is made before scaling to 8.
  const auto clear = [&](unsigned r, unsigned g, unsigned b) {
    return has_transparent_ && transparent_[0] == r && transparent_[1] == g && transparent_[2] == b;
  };
  if (depth == 8) {
    switch (header_.colour_type) {
      case kPngRgba:
        // When output pixels are adjacent, the row is already RGBA and goes over in one copy.
        if (step == 4) {
          std::memcpy(out, row, count * 4);
          return;
        }
        for (std::size_t i = 0; i < count; ++i, out += step, row += 4)
          std::memcpy(out, row, 4);
        return;
      case kPngRgb:
        for (std::size_t i = 0; i < count; ++i, out += step, row += 3)
          put(out, row[0], row[1], row[2], clear(row[0], row[1], row[2]) ? 0 : 255);
        return;
      // 8-bit grey took the indexed path, so only grey with alpha gets here.
      default:  // grey with alpha
        for (std::size_t i = 0; i < count; ++i, out += step, row += 2)
          put(out, row[0], row[0], row[0], row[1]);
        return;
    }
  }
  // 16 bits per sample.
  switch (header_.colour_type) {
    case kPngRgba:
      for (std::size_t i = 0; i < count; ++i, out += step, row += 8) {
        put(out, scale_16_to_8(load_be16(row)), scale_16_to_8(load_be16(row + 2)),
            scale_16_to_8(load_be16(row + 4)), scale_16_to_8(load_be16(row + 6)));
      }
      return;
    case kPngRgb:
      for (std::size_t i = 0; i < count; ++i, out += step, row += 6) {
        // The samples are kept at 16 bits for the tRNS comparison and are scaled only when
        // written.
        const unsigned r = load_be16(row), g = load_be16(row + 2), b = load_be16(row + 4);
        put(out, scale_16_to_8(r), scale_16_to_8(g), scale_16_to_8(b), clear(r, g, b) ? 0 : 255);
      }
      return;
    case kPngGreyAlpha:
      for (std::size_t i = 0; i < count; ++i, out += step, row += 4) {
        const std::uint8_t grey = scale_16_to_8(load_be16(row));
        put(out, grey, grey, grey, scale_16_to_8(load_be16(row + 2)));
      }
      return;
    default:  // grey
      for (std::size_t i = 0; i < count; ++i, out += step, row += 2) {
        const unsigned v = load_be16(row);
        const std::uint8_t grey = scale_16_to_8(v);
        put(out, grey, grey, grey, has_transparent_ && transparent_[0] == v ? 0 : 255);
      }
      return;
  }
}

}  // namespace fw::image
