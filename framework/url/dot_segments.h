#pragma once

#include <string_view>

#include "framework/url/ascii.h"

namespace fw::url {

// URL Standard #single-dot-path-segment
// "." or "%2e" in any case.
inline bool is_single_dot_segment(std::string_view s) {
  return s == "." || ascii_iequals(s, "%2e");
}

// URL Standard #double-dot-path-segment
// "..", ".%2e", "%2e." or "%2e%2e" in any case.
inline bool is_double_dot_segment(std::string_view s) {
  return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") ||
         ascii_iequals(s, "%2e%2e");
}

}  // namespace fw::url
