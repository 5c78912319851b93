/*
 * Precomputes, at compile time, one byte per possible input byte whose bits say which
 * percent-encode sets hold it. Those bits come from nested predicates, each set adding characters
 * to a smaller one. `append_percent_encoded` checks each byte against the table and copies runs of
 * unescaped bytes in one append. `percent_decode` undoes the escaping.
 */
#include "framework/url/percent_encoding.h"

#include <array>
#include <cstdint>

#include "framework/url/ascii.h"

namespace fw::url {
namespace {

constexpr std::uint8_t bit(EncodeSet set) {
  // The enumerator's value is the bit position, so the eight sets fill one uint8_t from C0Control
  // at bit 0 to FormUrlencoded at bit 7.
  return std::uint8_t{1} << static_cast<int>(set);
}

// URL Standard #c0-control-percent-encode-set and the sets built on it below.
constexpr bool in_c0_control_set(unsigned c) {
  // This takes in 0x7F and every byte from 0x80 up, so every set built on it escapes all non-ASCII
  // bytes.
  return c < 0x20 || c > 0x7E;
}
constexpr bool in_query_set(unsigned c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
constexpr bool in_path_set(unsigned c) {
  return in_query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}
constexpr bool in_userinfo_set(unsigned c) {
  return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
         (c >= '[' && c <= '^') || c == '|';
}
constexpr bool in_component_set(unsigned c) {
  return in_userinfo_set(c) || (c >= '$' && c <= '&') || c == '+' || c == ',';
}

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    std::uint8_t bits = 0;
    if (in_c0_control_set(c)) {
      bits |= bit(EncodeSet::C0Control);
    }
    // The fragment set is not built on the query set: it adds the backtick and leaves "#" out.
    if (in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`') {
      bits |= bit(EncodeSet::Fragment);
    }
    if (in_query_set(c)) {
      bits |= bit(EncodeSet::Query);
    }
    if (in_query_set(c) || c == '\'') {
      bits |= bit(EncodeSet::SpecialQuery);
    }
    if (in_path_set(c)) {
      bits |= bit(EncodeSet::Path);
    }
    if (in_userinfo_set(c)) {
      bits |= bit(EncodeSet::Userinfo);
    }
    if (in_component_set(c)) {
      bits |= bit(EncodeSet::Component);
    }
    if (in_component_set(c) || c == '!' || (c >= '\'' && c <= ')') || c == '~') {
      bits |= bit(EncodeSet::FormUrlencoded);
    }
    table[c] = bits;
  }
  return table;
}

}  // namespace

namespace detail {
constexpr std::array<std::uint8_t, 256> kEncodeTable = make_table();
}  // namespace detail

void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set) {
  // Runs of bytes outside the set are copied whole.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (in_encode_set(byte, set)) {
      // The pending run of plain bytes goes out before the escape, so the output keeps the input's
      // order.
      out.append(bytes.substr(run_start, i - run_start));
      detail::append_escape(out, byte);
      run_start = i + 1;
    }
  }
  // This appends the trailing run, which is the whole input when nothing was escaped and nothing
  // when the input is empty.
  out.append(bytes.substr(run_start));
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      // For example, "%2F" gives 2*16+15 = 47, which is "/". The `i += 2` plus the loop's
      // increment steps past all three bytes.
      out += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

namespace detail {

void append_escape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  // The high nibble comes first, so 0x20 gives "%20".
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}
}  // namespace detail

}  // namespace fw::url
