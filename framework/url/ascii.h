/*
 * Character tests and case folding limited to ASCII, using plain range checks instead of the
 * locale-dependent C library functions.
 */
#pragma once

#include <string>
#include <string_view>

namespace fw::url {

constexpr bool is_ascii_digit(int c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_ascii_alpha(int c) {
  // OR-ing with 0x20 maps 'A'..'Z' onto 'a'..'z', so one range test covers both cases. For
  // example, 'G' (71) | 0x20 is 103, which is 'g'.
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
constexpr bool is_ascii_alphanumeric(int c) {
  return is_ascii_digit(c) || is_ascii_alpha(c);
}
constexpr bool is_ascii_hex_digit(int c) {
  return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
constexpr int hex_value(int c) {
  // Only meaningful for hex digits. For example, 'B' gives (66 | 0x20) - 97 + 10 = 11, and '7'
  // gives 55 - 48 = 7.
  return is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// Strings of different lengths are never equal. Otherwise each byte is compared after lowering
// 'A'..'Z' only, so bytes outside ASCII must match exactly.
inline bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace fw::url
