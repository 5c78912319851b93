/*
 * Checks release_order against lists of version strings written in ascending order. Every ordered
 * pair of positions in a list is parsed and compared, and the answer must equal the comparison of
 * the two indices. That one rule pins down precedence, equality of a version with itself, and the
 * reverse direction of every pair.
 */
#include "native/release-update/release_order.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using fw::semver::Version;

// Each list is in strictly ascending order.
const std::vector<std::vector<const char*>> kAscending = {
    {"1.0.0", "2.0.0", "2.1.0", "2.1.1"},
    {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
     "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0"},
    {"0.1.48", "0.1.49", "0.1.49+1", "0.1.50"},
    {"0.1.49+build.9", "0.1.49+build.10", "0.1.49+build.10.0"},
    {"1.0.0+1", "1.0.0+01", "1.0.0+2", "1.0.0+99999999999999999999999", "1.0.0+a"},
    {"1.0.0+ab", "1.0.0+abc", "1.0.0+abd", "1.0.0+b", "1.0.0+b.a"},
    {"1.0.0-alpha+z", "1.0.0-alpha.1", "1.0.0-rc.1+build", "1.0.0"},
    {"9.9.9", "10.0.0", "18446744073709551615.0.0"},
};

TEST(ReleaseOrder, OrdersEachListAscending) {
  for (const auto& list : kAscending) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      for (std::size_t j = 0; j < list.size(); ++j) {
        const auto a = Version::parse(list[i]);
        const auto b = Version::parse(list[j]);
        ASSERT_TRUE(a && b) << list[i] << " " << list[j];
        // i <=> j covers i == j (equal) and both directions. For example, in the build list
        // 0.1.49+build.9 sits at index 0 and 0.1.49+build.10 at index 1, so the first must come
        // out less.
        EXPECT_EQ(release_order(*a, *b), i <=> j) << list[i] << " against " << list[j];
      }
    }
  }
}

}  // namespace
}  // namespace tolvan
