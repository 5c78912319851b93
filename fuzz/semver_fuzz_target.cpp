// libFuzzer target for SemVer parsing and precedence. The input holds up to three versions, one
// a line. A parsed version prints back to exactly its text, and precedence is a strict weak
// order: irreflexive, asymmetric, transitive, with transitive equivalence.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_lines.h"
#include "native/release-update/semver.h"

using tolvan::SemVer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<SemVer> versions;
  for (int i = 0; i < 3 && !input.empty(); ++i) {
    const std::string_view text = take_line(input);
    const auto version = SemVer::parse(text);
    if (!version) {
      continue;
    }
    if (to_string(*version) != text) {
      std::abort();
    }
    versions.push_back(*version);
  }
  for (const SemVer& a : versions) {
    if (a < a) {
      std::abort();
    }
    for (const SemVer& b : versions) {
      if ((a < b && b < a) || ((a == b) != (b == a))) {
        std::abort();
      }
      for (const SemVer& c : versions) {
        if ((a < b && b < c && !(a < c)) || (a == b && b == c && !(a == c))) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
