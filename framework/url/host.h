#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/base/result.h"
#include "framework/url/url.h"

namespace fw::url {

// A host as the URL Standard's host parser gives it, already serialized.
struct ParsedHost {
  HostKind kind = HostKind::Empty;
  std::string serialized;
};

// URL Standard #concept-host-parser
// The host parser. `input` is valid UTF-8. `is_opaque` is true for URLs of non-special schemes,
// whose hosts are kept as written apart from percent-encoding.
Result<ParsedHost> parse_host(std::string_view input, bool is_opaque);

// The IPv4 parser over a whole host ("1.2.3.4", "0x7f.1", "2130706433", ...).
Result<std::uint32_t> parse_ipv4(std::string_view input);
// The IPv6 parser over the text between the brackets.
Result<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input);

std::string serialize_ipv4(std::uint32_t address);
// Without brackets, with the first longest run of two or more zero pieces compressed.
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address);

// True when the last label (a final empty label aside) is a number the IPv4 parser would read.
bool ends_in_a_number(std::string_view domain);

namespace detail {

constexpr std::uint8_t kForbiddenHost = 1;
constexpr std::uint8_t kForbiddenDomain = 2;

constexpr std::array<std::uint8_t, 256> make_host_code_points() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17)) {
    table[c] = kForbiddenHost | kForbiddenDomain;
  }
  for (unsigned c = 0; c < 0x20; ++c) {
    table[c] |= kForbiddenDomain;
  }
  table['%'] |= kForbiddenDomain;
  table[0x7F] |= kForbiddenDomain;
  return table;
}

inline constexpr std::array<std::uint8_t, 256> kHostCodePoints = make_host_code_points();

}  // namespace detail

// URL Standard #forbidden-host-code-point
// U+0000, tab, LF, CR, space, # / : < > ? @ [ \ ] ^ |
inline bool is_forbidden_host_code_point(unsigned char c) {
  return (detail::kHostCodePoints[c] & detail::kForbiddenHost) != 0;
}
// URL Standard #forbidden-domain-code-point
// The forbidden host code points plus C0 controls, "%" and DEL.
inline bool is_forbidden_domain_code_point(unsigned char c) {
  return (detail::kHostCodePoints[c] & detail::kForbiddenDomain) != 0;
}

}  // namespace fw::url
