// libFuzzer target for SemVer parsing and the two orders of versions. The input holds up to three
// versions, one a line. A parsed version prints back to exactly its text; precedence is a strict
// weak order (irreflexive, asymmetric, transitive, with transitive equivalence); the release order
// is a total order that agrees with precedence wherever precedence tells two versions apart, and
// finds two versions equal exactly when they are.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/semver/semver.h"
#include "fuzz/fuzz_lines.h"
#include "native/release-update/release_order.h"

using fw::semver::Version;

namespace {

bool precedes(const Version& a, const Version& b) {
  return fw::semver::precedence(a, b) < 0;
}
bool equivalent(const Version& a, const Version& b) {
  return fw::semver::precedence(a, b) == 0;
}

void check_pair(const Version& a, const Version& b) {
  if ((precedes(a, b) && precedes(b, a)) || (equivalent(a, b) != equivalent(b, a))) {
    std::abort();
  }
  const auto by_release = tolvan::release_order(a, b);
  if ((by_release == 0) != (a == b) || by_release != (0 <=> tolvan::release_order(b, a))) {
    std::abort();
  }
  if (!equivalent(a, b) && (by_release < 0) != precedes(a, b)) {
    std::abort();
  }
}

void check_triple(const Version& a, const Version& b, const Version& c) {
  if ((precedes(a, b) && precedes(b, c) && !precedes(a, c)) ||
      (equivalent(a, b) && equivalent(b, c) && !equivalent(a, c))) {
    std::abort();
  }
  using tolvan::release_order;
  if (release_order(a, b) < 0 && release_order(b, c) < 0 && release_order(a, c) >= 0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<Version> versions;
  for (int i = 0; i < 3 && !input.empty(); ++i) {
    const std::string_view text = take_line(input);
    const auto version = Version::parse(text);
    if (!version) {
      continue;
    }
    if (to_string(*version) != text) {
      std::abort();
    }
    versions.push_back(*version);
  }
  for (const Version& a : versions) {
    if (precedes(a, a) || tolvan::release_order(a, a) != 0) {
      std::abort();
    }
    for (const Version& b : versions) {
      check_pair(a, b);
      for (const Version& c : versions) {
        check_triple(a, b, c);
      }
    }
  }
  return 0;
}
