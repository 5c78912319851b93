/*
 * Lists the special URL schemes and tests a scheme against them by exact, case-sensitive
 * comparison, so "HTTP" is not special.
 */
#pragma once

#include <array>
#include <string_view>

namespace fw::urlpattern {

inline constexpr std::array<std::string_view, 6> special_schemes = {"ftp",   "file", "http",
                                                                    "https", "ws",   "wss"};

inline bool is_special_scheme(std::string_view scheme) {
  for (std::string_view special : special_schemes) {
    if (special == scheme)
      return true;
  }
  return false;
}

}  // namespace fw::urlpattern
