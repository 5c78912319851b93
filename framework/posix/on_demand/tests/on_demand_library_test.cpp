/*
 * Checks OnDemandLibrary against the C math library: looked-up functions must compute the same
 * results as the linked ones, and a repeated lookup must return the same address. A missing
 * library and a missing function must each exit with code 127 and print the loader-style line
 * ending in the loader's own reason.
 */
#include "framework/posix/on_demand/on_demand_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace fw::posix {
namespace {

TEST(OnDemandLibrary, FunctionsComeFromTheLibraryOpenedOnFirstUse) {
  OnDemandLibrary libm("libm.so.6");
  auto* cosine = libm.function<double(double)>("cos");
  auto* hypotenuse = libm.function<double(double, double)>("hypot");
  EXPECT_EQ(cosine(0.5), std::cos(0.5));
  EXPECT_EQ(hypotenuse(3, 4), 5);
  EXPECT_EQ(libm.function<double(double)>("cos"), cosine);
}

struct Missing {
  const char* soname;
  const char* function;
  const char* reason;  // the dynamic loader's, somewhere after the library's name
};

class OnDemandLibraryMissing : public testing::TestWithParam<Missing> {};

TEST_P(OnDemandLibraryMissing, EndsTheProcessAsTheLoaderWould) {
  const Missing& missing = GetParam();
  // EXPECT_EXIT runs the block in a forked child, so the _exit of a failed lookup ends only that
  // child and the test can inspect its code and output.
  EXPECT_EXIT(
      {
        OnDemandLibrary library(missing.soname);
        library.function<void()>(missing.function);
      },
      testing::ExitedWithCode(127),
      testing::ContainsRegex(std::string("^error while loading shared libraries: ") +
                             missing.soname + ": .*" + missing.reason + "\n$"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnDemandLibraryMissing,
    testing::Values(Missing{"libtolvan-absent.so.1", "f",
                            "cannot open shared object file: No such file or directory"},
                    Missing{"libm.so.6", "tolvan_absent_function",
                            "undefined symbol: tolvan_absent_function"}));

}  // namespace
}  // namespace fw::posix
