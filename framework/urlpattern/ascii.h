#pragma once

#include <cstring>
#include <string_view>

namespace fw::urlpattern {

// The code unit with ASCII upper case folded to lower case: how fixed text compares when a
// pattern ignores case.
inline char fold_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` holds a code unit that a full wildcard does not take.
inline bool has_line_end(std::string_view text) {
  // Short text, the usual case, costs less to scan in place than with two library calls.
  if (text.size() <= 32) {
    for (char c : text) {
      if (c == '\n' || c == '\r')
        return true;
    }
    return false;
  }
  return std::memchr(text.data(), '\n', text.size()) || std::memchr(text.data(), '\r', text.size());
}

}  // namespace fw::urlpattern
