#include "framework/encoding/base64.h"

#include <array>
#include <cstring>

namespace fw::encoding::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12-bit group, first character in the low byte.
constexpr std::array<std::uint16_t, 4096> make_pair_table() {
  std::array<std::uint16_t, 4096> table{};
  for (unsigned v = 0; v < 4096; ++v) {
    table[v] = static_cast<std::uint16_t>(static_cast<unsigned char>(kAlphabet[v >> 6]) |
                                          static_cast<unsigned char>(kAlphabet[v & 63]) << 8);
  }
  return table;
}
constexpr auto kPairs = make_pair_table();

// Decoding: one table per position in a 4-character group. Each entry holds the character's six
// bits already moved to where they land in the three output bytes (little-endian word, first
// output byte lowest); characters outside the alphabet set bit 24, which no valid entry uses.
constexpr std::uint32_t kInvalid = 1u << 24;

constexpr int sextet_of(unsigned char c) {
  for (int i = 0; i < 64; ++i) {
    if (static_cast<unsigned char>(kAlphabet[i]) == c)
      return i;
  }
  return -1;
}

template <int kPosition>
constexpr std::array<std::uint32_t, 256> make_decode_table() {
  std::array<std::uint32_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    const int s = sextet_of(static_cast<unsigned char>(c));
    if (s < 0) {
      table[c] = kInvalid;
      continue;
    }
    const auto u = static_cast<std::uint32_t>(s);
    if constexpr (kPosition == 0)
      table[c] = u << 2;
    if constexpr (kPosition == 1)
      table[c] = (u >> 4) | (u & 0xf) << 12;
    if constexpr (kPosition == 2)
      table[c] = (u >> 2) << 8 | (u & 0x3) << 22;
    if constexpr (kPosition == 3)
      table[c] = u << 16;
  }
  return table;
}
constexpr auto kDecode0 = make_decode_table<0>();
constexpr auto kDecode1 = make_decode_table<1>();
constexpr auto kDecode2 = make_decode_table<2>();
constexpr auto kDecode3 = make_decode_table<3>();

inline std::uint32_t decode_group(const unsigned char* in) {
  return kDecode0[in[0]] | kDecode1[in[1]] | kDecode2[in[2]] | kDecode3[in[3]];
}

inline std::uint64_t load_big_endian_48(const std::uint8_t* in) {
  std::uint64_t v = 0;
  std::memcpy(&v, in, 8);
  return __builtin_bswap64(v) >> 16;
}

}  // namespace

void encode_into(std::span<const std::uint8_t> bytes, char* out) {
  const std::uint8_t* in = bytes.data();
  std::size_t left = bytes.size();
  // Six bytes per step through an 8-byte load; the last two loaded bytes are not used.
  while (left >= 8) {
    const std::uint64_t v = load_big_endian_48(in);
    const std::uint64_t chars =
        std::uint64_t{kPairs[(v >> 36) & 0xfff]} | std::uint64_t{kPairs[(v >> 24) & 0xfff]} << 16 |
        std::uint64_t{kPairs[(v >> 12) & 0xfff]} << 32 | std::uint64_t{kPairs[v & 0xfff]} << 48;
    std::memcpy(out, &chars, 8);
    in += 6;
    out += 8;
    left -= 6;
  }
  while (left >= 3) {
    const std::uint32_t v = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    const std::uint32_t chars = std::uint32_t{kPairs[v >> 12]} | std::uint32_t{kPairs[v & 0xfff]}
                                                                     << 16;
    std::memcpy(out, &chars, 4);
    in += 3;
    out += 4;
    left -= 3;
  }
  // RFC 4648 section 4: a final group of one or two bytes is padded with '=' to four characters.
  if (left == 1) {
    out[0] = kAlphabet[in[0] >> 2];
    out[1] = kAlphabet[(in[0] & 0x3) << 4];
    out[2] = '=';
    out[3] = '=';
  } else if (left == 2) {
    out[0] = kAlphabet[in[0] >> 2];
    out[1] = kAlphabet[(in[0] & 0x3) << 4 | in[1] >> 4];
    out[2] = kAlphabet[(in[1] & 0xf) << 2];
    out[3] = '=';
  }
}

std::string encode(std::span<const std::uint8_t> bytes) {
  std::string text(encoded_length(bytes.size()), '\0');
  encode_into(bytes, text.data());
  return text;
}

std::optional<std::size_t> decode_into(std::string_view text, std::uint8_t* out) {
  if (text.size() % 4 != 0)
    return std::nullopt;
  if (text.empty())
    return std::size_t{0};
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t full_groups = text.size() / 4 - 1;  // the last group may carry padding
  std::uint32_t flags = 0;
  std::size_t group = 0;
  // Every group but the last: a 4-byte store per group, whose fourth byte the next group
  // overwrites. Failures are gathered and judged once per run of groups.
  for (; group + 4 <= full_groups; group += 4, in += 16, out += 12) {
    const std::uint32_t a = decode_group(in);
    const std::uint32_t b = decode_group(in + 4);
    const std::uint32_t c = decode_group(in + 8);
    const std::uint32_t d = decode_group(in + 12);
    flags |= a | b | c | d;
    std::memcpy(out, &a, 4);
    std::memcpy(out + 3, &b, 4);
    std::memcpy(out + 6, &c, 4);
    std::memcpy(out + 9, &d, 4);
  }
  for (; group < full_groups; ++group, in += 4, out += 3) {
    const std::uint32_t a = decode_group(in);
    flags |= a;
    std::memcpy(out, &a, 4);
  }
  if (flags & kInvalid)
    return std::nullopt;

  // The last group: "xxxx", "xxx=" or "xx==", with the unused low bits of the last character zero.
  std::size_t tail = 3;
  std::uint32_t last = kDecode0[in[0]] | kDecode1[in[1]];
  if (in[3] != '=') {
    last |= kDecode2[in[2]] | kDecode3[in[3]];
  } else if (in[2] != '=') {
    last |= kDecode2[in[2]];
    if (kDecode2[in[2]] & 0x3u << 22)
      return std::nullopt;
    tail = 2;
  } else {
    if (kDecode1[in[1]] & 0xfu << 12)
      return std::nullopt;
    tail = 1;
  }
  if (last & kInvalid)
    return std::nullopt;
  std::memcpy(out, &last, tail);
  return full_groups * 3 + tail;
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  const auto length = decode_into(text, bytes.data());
  if (!length)
    return std::nullopt;
  bytes.resize(*length);
  return bytes;
}

}  // namespace fw::encoding::base64
