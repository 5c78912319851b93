/*
 * Filters one row of 4-byte RGBA pixels by trying all five PNG filters, summing each filter's
 * residuals read as signed bytes, and keeping the filter with the smallest sum. The output is the
 * chosen type byte followed by the filtered row, so `out` takes row_bytes + 1 bytes. `prior`
 * supplies the bytes above (b) and above-left (c).
 */
#include "native/clipboard-core/png_filter.h"

#include <cstdlib>

namespace tolvan::png {
namespace {

// PNG filter types; the predictors use the byte to the left (a), above (b) and above-left (c).
enum class Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

constexpr std::size_t kPixelBytes = 4;

// Ties go to a, then b, then c. For a=10, b=20, c=10: pa=10, pb=0, pc=10, so b (20) is the
// prediction.
inline std::uint8_t paeth_predictor(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  const int chosen = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
  return static_cast<std::uint8_t>(chosen);
}

// The uint8_t casts make every subtraction wrap modulo 256, so each residual is exactly reversible
// by adding the prediction back.
template <Filter kFilter>
inline std::uint8_t residual(std::uint8_t x, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  if constexpr (kFilter == Filter::kNone)
    return x;
  if constexpr (kFilter == Filter::kSub)
    return static_cast<std::uint8_t>(x - a);
  if constexpr (kFilter == Filter::kUp)
    return static_cast<std::uint8_t>(x - b);
  // a + b is summed in int, so 255 + 255 halves to 255 instead of wrapping first.
  if constexpr (kFilter == Filter::kAverage)
    return static_cast<std::uint8_t>(x - ((a + b) >> 1));
  if constexpr (kFilter == Filter::kPaeth)
    return static_cast<std::uint8_t>(x - paeth_predictor(a, b, c));
}

// Reading the residual as a signed byte makes 255 cost 1 and 128 cost 128, so small steps in
// either direction are cheap.
inline unsigned magnitude(std::uint8_t filtered) {
  return static_cast<unsigned>(std::abs(static_cast<int>(static_cast<std::int8_t>(filtered))));
}

// The first pixel has no left neighbours: a and c count as zero there. Written as one loop over
// the first pixel and one over the rest so that the compiler can vectorise the long one.
template <Filter kFilter>
unsigned filtered_sum(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
  // Each byte adds at most 128, so a 32,768-byte row sums to at most 4,194,304, far below unsigned
  // overflow.
  unsigned sum = 0;
  for (std::size_t i = 0; i < kPixelBytes; ++i) {
    sum += magnitude(residual<kFilter>(row[i], 0, prior[i], 0));
  }
  for (std::size_t i = kPixelBytes; i < n; ++i) {
    sum += magnitude(
        residual<kFilter>(row[i], row[i - kPixelBytes], prior[i], prior[i - kPixelBytes]));
  }
  return sum;
}

template <Filter kFilter>
void apply(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::uint8_t* out) {
  for (std::size_t i = 0; i < kPixelBytes; ++i) {
    out[i] = residual<kFilter>(row[i], 0, prior[i], 0);
  }
  for (std::size_t i = kPixelBytes; i < n; ++i) {
    out[i] = residual<kFilter>(row[i], row[i - kPixelBytes], prior[i], prior[i - kPixelBytes]);
  }
}

}  // namespace

void filter_row_adaptive(const std::uint8_t* row, const std::uint8_t* prior, std::size_t row_bytes,
                         std::uint8_t* out) {
  const unsigned sums[] = {
      filtered_sum<Filter::kNone>(row, prior, row_bytes),
      filtered_sum<Filter::kSub>(row, prior, row_bytes),
      filtered_sum<Filter::kUp>(row, prior, row_bytes),
      filtered_sum<Filter::kAverage>(row, prior, row_bytes),
      filtered_sum<Filter::kPaeth>(row, prior, row_bytes),
  };
  int best = 0;
  // Strict less-than keeps the lowest-numbered filter on a tie, so None wins when all five sums
  // are equal.
  for (int f = 1; f < 5; ++f) {
    if (sums[f] < sums[best])
      best = f;
  }
  // The filtered data starts one byte in, after this type byte.
  out[0] = static_cast<std::uint8_t>(best);
  std::uint8_t* data = out + 1;
  switch (static_cast<Filter>(best)) {
    case Filter::kNone:
      apply<Filter::kNone>(row, prior, row_bytes, data);
      break;
    case Filter::kSub:
      apply<Filter::kSub>(row, prior, row_bytes, data);
      break;
    case Filter::kUp:
      apply<Filter::kUp>(row, prior, row_bytes, data);
      break;
    case Filter::kAverage:
      apply<Filter::kAverage>(row, prior, row_bytes, data);
      break;
    case Filter::kPaeth:
      apply<Filter::kPaeth>(row, prior, row_bytes, data);
      break;
  }
}

}  // namespace tolvan::png
