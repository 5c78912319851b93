#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "framework/image/png_chunks.h"

namespace fw::image {

// Turns reconstructed rows of a PNG file's own pixel layout into 8-bit RGBA: grey copied to red,
// green and blue, palette indices looked up, a missing alpha made 255 (0 for the tRNS colour),
// 16-bit samples scaled to 8 bits with rounding.
class PngPixelConverter {
 public:
  explicit PngPixelConverter(const PngChunks& chunks);

  // Writes `count` pixels of `row` to `out`, `step` bytes apart.
  void convert(const std::uint8_t* row, std::size_t count, std::uint8_t* out,
               std::size_t step) const;

 private:
  PngHeader header_;
  // For palette images and grey below 16 bits: the RGBA of every sample value.
  std::array<std::array<std::uint8_t, 4>, 256> lookup_{};
  std::array<std::uint16_t, 3> transparent_{};
  bool has_transparent_ = false;
};

// A 16-bit sample scaled to 8 bits, rounded to nearest.
inline std::uint8_t scale_16_to_8(unsigned v) {
  return static_cast<std::uint8_t>((v * 255 + 32895) >> 16);
}

}  // namespace fw::image
