#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "framework/image/png_format.h"
#include "framework/image/rgba_image.h"

namespace fw::image {

// The chunks of a PNG file that decide its pixels, checked and gathered.
struct PngChunks {
  PngHeader header;
  // RGBA of every palette index; indices the palette lacks are opaque black.
  std::array<std::array<std::uint8_t, 4>, 256> palette{};
  // The grey or RGB sample values (at the file's bit depth) that a tRNS chunk makes transparent.
  std::optional<std::array<std::uint16_t, 3>> transparent_colour;
  // The zlib stream of the image data: a view into the file when it lies in one chunk, else the
  // pieces joined in `joined_data`.
  std::span<const std::uint8_t> image_data;
  std::vector<std::uint8_t> joined_data;
};

// Reads the signature and the chunks up to IEND, checking the CRC of every one. The header's
// dimensions go to `check` as soon as the header has been read, before anything else is looked
// at. Ancillary chunks other than tRNS are skipped.
DecodeResult<PngChunks> read_png_chunks(std::span<const std::uint8_t> file, const SizeCheck& check);

// A Malformed error with the PNG decoder's message for `reason`.
DecodeError png_format_error(const char* reason);

}  // namespace fw::image
