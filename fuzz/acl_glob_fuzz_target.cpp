// libFuzzer target for the window-label globs: the input is a pattern, a line break and a label.
// Matching must end quickly whatever the pattern (the per-input time limit catches backtracking),
// a pattern refused by the check matches nothing, and a pattern without special characters
// matches exactly itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/acl/glob.h"
#include "fuzz/fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view pattern = take_line(input);
  const std::string_view label = input;
  const bool matches = fw::acl::glob_matches(pattern, label);
  if (!fw::acl::check_glob(pattern)) {
    if (matches)
      std::abort();
    return 0;
  }
  if (pattern.find_first_of("*?[\\") == std::string_view::npos && matches != (pattern == label))
    std::abort();
  return 0;
}
