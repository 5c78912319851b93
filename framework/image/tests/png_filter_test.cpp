/*
 * Checks filter_row_adaptive against a direct version of the five PNG filters on 4-byte pixels.
 * The direct version keeps the filter whose output bytes, read as signed values, have the smallest
 * absolute sum. Rows of 1 to 40 pixels, in four kinds each, must give the same filter type byte
 * and the same filtered bytes.
 */
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "framework/image/png_filter.h"

namespace {

// The five PNG filters and the minimum-sum-of-absolute-differences choice, written plainly.
std::vector<std::uint8_t> reference_filter(const std::vector<std::uint8_t>& row,
                                           const std::vector<std::uint8_t>& prior) {
  const std::size_t n = row.size();
  std::vector<std::uint8_t> best;
  // -1 marks that no filter has been scored yet.
  long best_sum = -1;
  for (int type = 0; type < 5; ++type) {
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(type)};
    long sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const int x = row[i], b = prior[i];
      // a and c are the bytes one pixel (4 bytes) back in this row and in the prior row, taken as
      // zero for the first pixel.
      const int a = i >= 4 ? row[i - 4] : 0, c = i >= 4 ? prior[i - 4] : 0;
      // Paeth distances with p = a + b - c: pa = |p - a|, pb = |p - b|, pc = |p - c|. Ties prefer
      // a, then b.
      const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
      // Average rounds down, e.g. a = 3 and b = 4 predict 3.
      const int predictions[] = {0, a, b, (a + b) / 2,
                                 (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c)};
      const auto value = static_cast<std::uint8_t>(x - predictions[type]);
      // Bytes count as signed, so 255 scores 1 and 128 scores 128.
      sum += std::abs(static_cast<int>(static_cast<std::int8_t>(value)));
      out.push_back(value);
    }
    // Strict < keeps the lowest filter type on a tie, so the code under test must break ties the
    // same way.
    if (best_sum < 0 || sum < best_sum) {
      best_sum = sum;
      best = out;
    }
  }
  return best;
}

TEST(FilterRowAdaptive, MatchesThePlainFiltersAndChoiceForEveryRowLength) {
  std::mt19937 rng(11);
  for (std::size_t pixels = 1; pixels <= 40; ++pixels) {
    for (int kind = 0; kind < 4; ++kind) {
      // Noise, small steps, a smooth ramp, and equal rows, so that every filter gets chosen.
      std::vector<std::uint8_t> prior(pixels * 4), row(pixels * 4);
      for (std::size_t i = 0; i < row.size(); ++i) {
        prior[i] = static_cast<std::uint8_t>(rng());
        switch (kind) {
          case 0:
            row[i] = static_cast<std::uint8_t>(rng());
            break;
          case 1:
            row[i] = static_cast<std::uint8_t>(prior[i] + rng() % 3);
            break;
          case 2:
            row[i] = static_cast<std::uint8_t>(i * 3 + rng() % 2);
            break;
          default:
            // Equal rows make Up give all zeros, so Up wins there.
            row[i] = prior[i];
            break;
        }
      }
      // One filter type byte followed by the filtered row.
      std::vector<std::uint8_t> out(row.size() + 1);
      fw::image::filter_row_adaptive(row.data(), prior.data(), row.size(), out.data());
      EXPECT_EQ(out, reference_filter(row, prior)) << pixels << " pixels, kind " << kind;
    }
  }
}

}  // namespace
