/*
 * Chooses and applies a PNG filter to each row of 8-bit RGBA for the encoder. The row is scored
 * once per filter type by summing each residual byte's magnitude read as a signed value, and the
 * lowest sum wins; then that filter is written after its type byte. Both scoring and writing split
 * the row the same way: a byte loop for the first pixel, which has no left neighbour, SSE2 code
 * for the middle in 16-byte steps when available, and the byte loop again for the remainder. The
 * vector and byte paths compute the same residuals, so the choice and the output do not depend on
 * which one ran.
 */
#include "framework/image/png_filter.h"

#include <cstdlib>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// x86-64 always has SSE2, so MSVC, which does not define __SSE2__, is covered by _M_X64.
#define FW_IMAGE_PNG_FILTER_SSE2 1
#endif

namespace fw::image {
namespace {

// PNG filter types; the predictors use the byte to the left (a), above (b) and above-left (c).
enum Filter : int { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4, kFilterCount = 5 };

// Pixels are always 8-bit RGBA here, so the left neighbour is 4 bytes back.
constexpr std::size_t kPixelBytes = 4;

// pa, pb and pc are the distances from a + b - c to a, b and c. Example: a = 10, b = 20, c = 15
// gives pa = 5, pb = 5, pc = 0, so c is chosen.
inline int paeth_predictor(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// The cast wraps the difference modulo 256, as the filter requires.
inline std::uint8_t residual(int filter, int x, int a, int b, int c) {
  switch (filter) {
    case kSub:
      x -= a;
      break;
    case kUp:
      x -= b;
      break;
    case kAverage:
      x -= (a + b) >> 1;
      break;
    case kPaeth:
      x -= paeth_predictor(a, b, c);
      break;
    default:
      break;
  }
  return static_cast<std::uint8_t>(x);
}

// Example: 0xff reads as -1 and scores 1; 0x80 scores 128, the most.
inline unsigned magnitude(std::uint8_t filtered) {
  return static_cast<unsigned>(std::abs(static_cast<int>(static_cast<std::int8_t>(filtered))));
}

// Byte by byte over [begin, end): adds each filter's magnitudes to `sums`, or with `out` set,
// writes `filter`'s output. The first pixel has no left neighbours: a and c count as zero there.
void sum_bytes(const std::uint8_t* row, const std::uint8_t* prior, std::size_t begin,
               std::size_t end, unsigned* sums) {
  for (std::size_t i = begin; i < end; ++i) {
    const int a = i >= kPixelBytes ? row[i - kPixelBytes] : 0;
    const int c = i >= kPixelBytes ? prior[i - kPixelBytes] : 0;
    // All five filters are scored from the same neighbours, None included.
    for (int f = 0; f < kFilterCount; ++f)
      sums[f] += magnitude(residual(f, row[i], a, prior[i], c));
  }
}

void apply_bytes(int filter, const std::uint8_t* row, const std::uint8_t* prior, std::size_t begin,
                 std::size_t end, std::uint8_t* out) {
  for (std::size_t i = begin; i < end; ++i) {
    const int a = i >= kPixelBytes ? row[i - kPixelBytes] : 0;
    const int c = i >= kPixelBytes ? prior[i - kPixelBytes] : 0;
    out[i] = residual(filter, row[i], a, prior[i], c);
  }
}

#if FW_IMAGE_PNG_FILTER_SSE2
// Sixteen bytes at a time from the second pixel on, where every neighbour exists.
constexpr std::size_t kLanes = 16;

struct Neighbours {
  __m128i x, a, b, c;
};

// Loads at i - 4, so i must be at least 4; the vector loops start there.
inline Neighbours load(const std::uint8_t* row, const std::uint8_t* prior, std::size_t i) {
  const auto at = [](const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  return {at(row + i), at(row + i - kPixelBytes), at(prior + i), at(prior + i - kPixelBytes)};
}

inline __m128i average_predictor(__m128i a, __m128i b) {
  // _mm_avg_epu8 rounds up; the filter rounds down.
  const __m128i one = _mm_set1_epi8(1);
  // _mm_avg_epu8 gives (a + b + 1) >> 1; subtracting the low bit of a ^ b, set when a + b is odd,
  // gives the floor. Example: a = 1, b = 2 gives 2 - 1 = 1.
  return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
}

// The Paeth predictor of eight bytes widened to 16 bits.
inline __m128i paeth_half(__m128i a, __m128i b, __m128i c) {
  const auto abs16 = [](__m128i v) {
    // Absolute value as the larger of v and -v; inputs are small enough that negating never
    // overflows 16 bits.
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
  };
  const __m128i b_c = _mm_sub_epi16(b, c);
  const __m128i a_c = _mm_sub_epi16(a, c);
  const __m128i pa = abs16(b_c);
  const __m128i pb = abs16(a_c);
  // a + b - 2c is formed as (b - c) + (a - c), which reaches -510..510 and is why the bytes are
  // widened.
  const __m128i pc = abs16(_mm_add_epi16(b_c, a_c));
  // a when pa <= pb and pa <= pc; else b when pb <= pc; else c.
  const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
  const __m128i c_over_b = _mm_cmpgt_epi16(pb, pc);
  const __m128i b_or_c = _mm_or_si128(_mm_andnot_si128(c_over_b, b), _mm_and_si128(c_over_b, c));
  // Blends a, b and c by masks instead of branching, keeping the scalar version's tie order.
  return _mm_or_si128(_mm_andnot_si128(not_a, a), _mm_and_si128(not_a, b_or_c));
}

inline __m128i paeth_predictor(const Neighbours& n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = paeth_half(_mm_unpacklo_epi8(n.a, zero), _mm_unpacklo_epi8(n.b, zero),
                                 _mm_unpacklo_epi8(n.c, zero));
  const __m128i high = paeth_half(_mm_unpackhi_epi8(n.a, zero), _mm_unpackhi_epi8(n.b, zero),
                                  _mm_unpackhi_epi8(n.c, zero));
  // Each result is one of a, b or c, all in 0..255, so saturating back to bytes loses nothing.
  return _mm_packus_epi16(low, high);
}

inline __m128i residual(int filter, const Neighbours& n) {
  switch (filter) {
    case kSub:
      return _mm_sub_epi8(n.x, n.a);
    case kUp:
      return _mm_sub_epi8(n.x, n.b);
    case kAverage:
      return _mm_sub_epi8(n.x, average_predictor(n.a, n.b));
    case kPaeth:
      return _mm_sub_epi8(n.x, paeth_predictor(n));
    default:
      return n.x;
  }
}

// Sums of the bytes' magnitudes as signed values, in the two 64-bit halves.
inline __m128i magnitude_sums(__m128i v) {
  const __m128i zero = _mm_setzero_si128();
  // Taking the unsigned smaller of v and -v gives the signed magnitude (0xff gives 1, 0x80 gives
  // 128); the SAD against zero adds eight of them into each 64-bit half.
  return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero);
}

std::size_t sum_vectors(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n,
                        unsigned* sums) {
  // Held in 64-bit lanes across the loop and only folded into `sums` once at the end.
  __m128i totals[kFilterCount] = {};
  std::size_t i = kPixelBytes;
  for (; i + kLanes <= n; i += kLanes) {
    const Neighbours nb = load(row, prior, i);
    for (int f = 0; f < kFilterCount; ++f) {
      totals[f] = _mm_add_epi64(totals[f], magnitude_sums(residual(f, nb)));
    }
  }
  for (int f = 0; f < kFilterCount; ++f) {
    sums[f] += static_cast<unsigned>(_mm_cvtsi128_si32(totals[f]) +
                                     _mm_cvtsi128_si32(_mm_srli_si128(totals[f], 8)));
  }
  // The first byte left unprocessed, where the trailing byte loop takes over.
  return i;
}

// A template so that the filter choice is made once per row rather than per 16 bytes.
template <int kFilter>
std::size_t apply_vectors(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n,
                          std::uint8_t* out) {
  std::size_t i = kPixelBytes;
  for (; i + kLanes <= n; i += kLanes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), residual(kFilter, load(row, prior, i)));
  }
  return i;
}

std::size_t apply_vectors(int filter, const std::uint8_t* row, const std::uint8_t* prior,
                          std::size_t n, std::uint8_t* out) {
  switch (filter) {
    case kSub:
      return apply_vectors<kSub>(row, prior, n, out);
    case kUp:
      return apply_vectors<kUp>(row, prior, n, out);
    case kAverage:
      return apply_vectors<kAverage>(row, prior, n, out);
    case kPaeth:
      return apply_vectors<kPaeth>(row, prior, n, out);
    default:
      return apply_vectors<kNone>(row, prior, n, out);
  }
}
#else
// Without vectors, the byte loops do the whole row.
std::size_t sum_vectors(const std::uint8_t*, const std::uint8_t*, std::size_t, unsigned*) {
  return kPixelBytes;
}
std::size_t apply_vectors(int, const std::uint8_t*, const std::uint8_t*, std::size_t,
                          std::uint8_t*) {
  return kPixelBytes;
}
#endif

}  // namespace

// Picks the filter whose residuals have the least total signed magnitude, a common heuristic for
// rows that compress well.
void filter_row_adaptive(const std::uint8_t* row, const std::uint8_t* prior, std::size_t row_bytes,
                         std::uint8_t* out) {
  unsigned sums[kFilterCount] = {};
  // Copes with rows shorter than one pixel by letting the first byte loop cover the whole row.
  const std::size_t first = row_bytes < kPixelBytes ? row_bytes : kPixelBytes;
  sum_bytes(row, prior, 0, first, sums);
  const std::size_t tail =
      row_bytes > kPixelBytes ? sum_vectors(row, prior, row_bytes, sums) : first;
  sum_bytes(row, prior, tail, row_bytes, sums);

  int best = kNone;
  for (int f = kSub; f < kFilterCount; ++f) {
    // Strict comparison, so ties go to the lowest filter number, None first.
    if (sums[f] < sums[best])
      best = f;
  }
  out[0] = static_cast<std::uint8_t>(best);
  std::uint8_t* data = out + 1;
  // Writing follows the same three-part split as scoring: first pixel, vectors, remainder.
  apply_bytes(best, row, prior, 0, first, data);
  const std::size_t rest =
      row_bytes > kPixelBytes ? apply_vectors(best, row, prior, row_bytes, data) : first;
  apply_bytes(best, row, prior, rest, row_bytes, data);
}

}  // namespace fw::image
