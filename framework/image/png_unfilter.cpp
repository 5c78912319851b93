/*
 * Reverses PNG row filtering. unfilter_row picks a template instance by bytes per pixel. That
 * instance applies one of the five filter types byte by byte, front to back, predicting from bytes
 * already reconstructed to the left and from the prior row.
 */
#include "framework/image/png_unfilter.h"

#include <cstdlib>
#include <cstring>

namespace fw::image {
namespace {

// The Paeth predictor without branches: of left, above and upper left, the one nearest to
// left + above - upper left, ties going to left, then above.
inline std::uint8_t paeth(int a, int b, int c) {
  // With p = a + b - c, these are |p - a|, |p - b| and |p - c|, computed without forming p.
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  // a wins only when pa is no larger than pb and pc. For a=10, b=20, c=15: p is 15, pa=5, pb=5,
  // pc=0, so c is chosen.
  const int not_a = (pb < pa) | (pc < pa);
  const int b_or_c = pc < pb ? c : b;
  return static_cast<std::uint8_t>(not_a ? b_or_c : a);
}

// One body per pixel width, so that the compiler sees a constant distance to the left pixel.
template <unsigned Bpp>
bool unfilter(std::uint8_t filter, const std::uint8_t* in, std::uint8_t* out,
              const std::uint8_t* prior, std::size_t length) {
  // The first pixel has no left neighbour; bounding by length keeps a row shorter than one pixel
  // in range.
  const std::size_t first = length < Bpp ? length : Bpp;
  switch (filter) {
    case 0:
      // memmove, because out and in may overlap.
      std::memmove(out, in, length);
      return true;
    case 1:
      for (std::size_t i = 0; i < first; ++i)
        out[i] = in[i];
      // Going front to back with out at or before in, each write to out lands no later than the in
      // byte being read, so it only overwrites input already consumed.
      for (std::size_t i = Bpp; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + out[i - Bpp]);
      return true;
    case 2:
      for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + prior[i]);
      return true;
    case 3:
      for (std::size_t i = 0; i < first; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + (prior[i] >> 1));
      for (std::size_t i = Bpp; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + ((out[i - Bpp] + prior[i]) >> 1));
      return true;
    case 4:
      for (std::size_t i = 0; i < first; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + prior[i]);
      for (std::size_t i = Bpp; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] + paeth(out[i - Bpp], prior[i], prior[i - Bpp]));
      return true;
    default:
      return false;
  }
}

}  // namespace

bool unfilter_row(std::uint8_t filter, const std::uint8_t* in, std::uint8_t* out,
                  const std::uint8_t* prior, std::size_t length, unsigned bytes_per_pixel) {
  switch (bytes_per_pixel) {
    case 1:
      return unfilter<1>(filter, in, out, prior, length);
    case 2:
      return unfilter<2>(filter, in, out, prior, length);
    case 3:
      return unfilter<3>(filter, in, out, prior, length);
    case 4:
      return unfilter<4>(filter, in, out, prior, length);
    case 6:
      return unfilter<6>(filter, in, out, prior, length);
    default:
      // Covers 8 bytes per pixel and any value not listed above.
      return unfilter<8>(filter, in, out, prior, length);
  }
}

}  // namespace fw::image
