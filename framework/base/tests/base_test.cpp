/*
 * Checks that Result carries either a value or a message, and that FW_TRY returns an inner failure
 * from the enclosing function.
 */
#include <gtest/gtest.h>

#include "framework/base/result.h"

namespace {

fw::Result<int> half(int n) {
  if (n % 2 != 0)
    return fw::fail("odd: " + std::to_string(n));
  return n / 2;
}

fw::Result<int> quarter(int n) {
  FW_TRY(int h, half(n));
  return half(h);
}

TEST(Result, CarriesValueOrMessageAndPropagates) {
  EXPECT_EQ(*quarter(8), 2);
  // 6 halves to 3, which is odd, so the second half fails and its message passes up unchanged.
  auto odd = quarter(6);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "odd: 3");
}

}  // namespace
