/*
 * Checks the semantic-version parser and its ordering. parse must split a text into its numeric
 * core, its pre-release identifiers and its build identifiers. to_string must then rebuild the
 * same text, and parse must reject malformed text. precedence must order versions by core and
 * pre-release while treating build metadata as equal, yet operator== must still tell build
 * metadata apart.
 */
#include "framework/semver/semver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fw::semver {
namespace {

TEST(SemVerParse, SplitsAllParts) {
  // The pre-release runs from the first '-' up to '+', so the later hyphen in "1-x" stays inside
  // one identifier. Leading zeros such as "001" are accepted in build identifiers, though
  // "1.2.3-01" below shows they are refused in numeric pre-release identifiers.
  const auto version = Version::parse("18446744073709551615.0.7-rc.1-x+001.Build-2");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 18446744073709551615u);
  EXPECT_EQ(version->minor, 0u);
  EXPECT_EQ(version->patch, 7u);
  EXPECT_EQ(version->pre_release, (std::vector<std::string>{"rc", "1-x"}));
  EXPECT_EQ(version->build, (std::vector<std::string>{"001", "Build-2"}));
}

TEST(SemVerParse, AcceptsValidVersions) {
  for (const char* text :
       {"0.0.0", "0.1.49", "1.0.0-0.3.7", "1.0.0-x.7.z.92", "1.0.0-x-y-z.--", "1.0.0-alpha+001",
        "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85", "1.0.0+21AF26D3----117B344092BD",
        "1.0.0-0A.is.legal", "18446744073709551615.18446744073709551615.18446744073709551615"}) {
    const auto version = Version::parse(text);
    ASSERT_TRUE(version) << text;
    // The printed form must match the input byte for byte, so parse has to keep identifier text
    // such as "0A" or "--" exactly as written.
    EXPECT_EQ(to_string(*version), text);
  }
}

TEST(SemVerParse, RejectsEverythingElse) {
  // Covers missing or extra core parts, a prefix or surrounding spaces, leading zeros in core
  // numbers, and a major one past the value accepted above. It also covers empty identifiers, a
  // trailing or doubled separator, characters outside the identifier set and a second '+'.
  for (const char* text : {"",
                           "1",
                           "0.2",
                           "1.2.3.4",
                           "v0.2.0",
                           " 0.2.0",
                           "0.2.0 ",
                           "01.2.0",
                           "1.02.3",
                           "1.2.03",
                           "18446744073709551616.0.0",
                           "1.2.3-",
                           "1.2.3+",
                           "1.2.3-01",
                           "1.2.3-a..b",
                           "1.2.3+a..b",
                           "1.2.3-a.",
                           "1.2.3-a_b",
                           "1.2.3+b+c",
                           "1.2.3+\xC3\xA9",
                           "-1.2.3",
                           "1.2.-3",
                           "1..3",
                           "1.2.3-+b",
                           "+1.2.3"}) {
    EXPECT_FALSE(Version::parse(text)) << text;
  }
}

// Each list is in strictly ascending order of precedence.
const std::vector<std::vector<const char*>> kAscending = {
    {"1.0.0", "2.0.0", "2.1.0", "2.1.1"},
    {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
     "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0"},
    {"0.1.48", "0.1.49", "0.1.50"},
    {"9.9.9", "10.0.0", "18446744073709551615.0.0"},
};

// Each list holds versions of equal precedence that differ only in build metadata.
const std::vector<std::vector<const char*>> kEquivalent = {
    {"0.1.49", "0.1.49+1", "0.1.49+build.10", "0.1.49+01"},
    {"1.0.0-alpha", "1.0.0-alpha+z", "1.0.0-alpha+001.a"},
};

// Records a test failure instead of aborting when the text does not parse, and returns a default
// Version so the comparison loops can go on.
Version parsed(const char* text) {
  const auto version = Version::parse(text);
  EXPECT_TRUE(version) << text;
  return version.value_or(Version{});
}

TEST(SemVerPrecedence, OrdersEachListAscending) {
  for (const auto& list : kAscending) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      for (std::size_t j = 0; j < list.size(); ++j) {
        // Every pair is compared, including each entry with itself, so the expected result is just
        // the index order. For example, "1.0.0-beta.2" at index 4 against "1.0.0-beta.11" at index
        // 5 must be less, so numeric identifiers compare as numbers and not as text. Likewise
        // "1.0.0-alpha" at index 0 must come before "1.0.0" at index 7.
        EXPECT_EQ(precedence(parsed(list[i]), parsed(list[j])), i <=> j)
            << list[i] << " against " << list[j];
      }
    }
  }
}

TEST(SemVerPrecedence, IgnoresBuildMetadataButEqualityDoesNot) {
  for (const auto& list : kEquivalent) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      for (std::size_t j = 0; j < list.size(); ++j) {
        const Version a = parsed(list[i]);
        const Version b = parsed(list[j]);
        // Every pair must be equivalent in precedence, while a == b may hold only where i == j.
        // For example, "0.1.49+1" and "0.1.49+01" are equivalent but unequal.
        EXPECT_EQ(precedence(a, b), std::weak_ordering::equivalent) << list[i] << " " << list[j];
        EXPECT_EQ(a == b, i == j) << list[i] << " " << list[j];
      }
    }
  }
}

}  // namespace
}  // namespace fw::semver
