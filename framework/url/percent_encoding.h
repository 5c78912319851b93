#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fw::url {

// The percent-encode sets (URL Standard #percent-encoded-bytes):
// #c0-control-percent-encode-set, #fragment-percent-encode-set, #query-percent-encode-set,
// #special-query-percent-encode-set, #path-percent-encode-set, #userinfo-percent-encode-set,
// #component-percent-encode-set, #application-x-www-form-urlencoded-percent-encode-set.
enum class EncodeSet : std::uint8_t {
  C0Control,
  Fragment,
  Query,
  SpecialQuery,
  Path,
  Userinfo,
  Component,
  FormUrlencoded,
};

namespace detail {
// One bit per set for each byte value.
extern const std::array<std::uint8_t, 256> kEncodeTable;
void append_escape(std::string& out, unsigned char byte);
}  // namespace detail

inline bool in_encode_set(unsigned char byte, EncodeSet set) {
  return (detail::kEncodeTable[byte] >> static_cast<int>(set)) & 1;
}

// URL Standard #percent-encode
// Appends `byte` to `out`, as "%XX" (upper-case hex) when it is in `set`. Every set holds all
// bytes >= 0x80, so a UTF-8 sequence comes out as the escapes of its bytes; the input must
// already be valid UTF-8.
inline void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set) {
  if (in_encode_set(byte, set)) {
    detail::append_escape(out, byte);
  } else {
    out += static_cast<char>(byte);
  }
}
// URL Standard #string-utf-8-percent-encode
void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set);

// URL Standard #percent-decode
// Replaces every "%XX" with its byte; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view input);

}  // namespace fw::url
