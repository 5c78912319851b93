/*
 * Implements the host parser and the IPv4 and IPv6 parsers and serializers it relies on.
 * parse_host sends bracketed input to the IPv6 parser and non-special hosts to the opaque host
 * check. Every other host is percent-decoded when it holds "%", then goes through domain_to_ascii,
 * and a result that ends in a number must then parse as IPv4. Each branch returns the host kind
 * together with its serialized text, so the numeric addresses are turned back into canonical text
 * here.
 */
#include "framework/url/host.h"

#include <algorithm>
#include <charconv>

#include "framework/url/ascii.h"
#include "framework/url/idna.h"
#include "framework/url/percent_encoding.h"
#include "framework/url/utf8.h"

namespace fw::url {
namespace {

// Returned by the `at` lambda in parse_ipv6 past the end of input; it cannot match a byte, since
// bytes are read as unsigned char.
constexpr int kEof = -1;

// Values past 2^32 only need to stay too big; saturating keeps the arithmetic in range.
constexpr std::uint64_t kTooBig = std::uint64_t{1} << 33;

// URL Standard #ipv4-number-parser
// The IPv4 number parser: decimal, "0x" hex or "0" octal; empty after the prefix reads as 0.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  // An empty part, as between two dots, is not a number, but "0x" alone leaves nothing for the
  // loop and reads as 0.
  if (input.empty()) {
    return std::nullopt;
  }
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    int digit = -1;
    if (radix == 16 && is_ascii_hex_digit(c)) {
      digit = hex_value(c);
    } else if (is_ascii_digit(c) && c - '0' < radix) {
      digit = c - '0';
    }
    if (digit < 0) {
      return std::nullopt;
    }
    value = std::min(value * radix + digit, kTooBig);
  }
  return value;
}

// URL Standard #concept-opaque-host-parser
Result<ParsedHost> parse_opaque_host(std::string_view input) {
  // Only forbidden host code points are refused; "%" and the remaining C0 controls pass, and the
  // controls are percent-encoded into the serialization.
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
      return fail("invalid URL: forbidden host code point");
    }
  }
  // Empty input gives the Empty kind with an empty serialization.
  ParsedHost host{input.empty() ? HostKind::Empty : HostKind::Opaque, {}};
  append_percent_encoded(host.serialized, input, EncodeSet::C0Control);
  return host;
}

}  // namespace

// URL Standard #ends-in-a-number-checker
bool ends_in_a_number(std::string_view domain) {
  // For "1.2.3.4." the trailing dot goes first, so the last label is "4".
  if (!domain.empty() && domain.back() == '.') {
    domain.remove_suffix(1);
  }
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  // All-digit labels count without parsing, so "999999999999" ends in a number and parse_ipv4 then
  // refuses it as out of range; other labels count only if parse_ipv4_number accepts them, as
  // "0x1f" does.
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) {
    return true;
  }
  return parse_ipv4_number(last).has_value();
}

// URL Standard #concept-ipv4-parser
Result<std::uint32_t> parse_ipv4(std::string_view input) {
  // A last empty part (a trailing dot) does not count.
  if (input.ends_with('.')) {
    input.remove_suffix(1);
  }
  // At most three dots means at most four parts, which keeps `numbers` from overflowing in the
  // loop below.
  if (std::count(input.begin(), input.end(), '.') > 3) {
    return fail("invalid URL: IPv4 address with too many parts");
  }
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  for (;;) {
    const std::size_t dot = input.find('.');
    const std::optional<std::uint64_t> number = parse_ipv4_number(input.substr(0, dot));
    if (!number) {
      return fail("invalid URL: bad IPv4 address");
    }
    numbers[count++] = *number;
    if (dot == std::string_view::npos) {
      break;
    }
    input.remove_prefix(dot + 1);
  }
  // Every part but the last must fit in one byte.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) {
      return fail("invalid URL: IPv4 address part out of range");
    }
  }
  // The last number fills the bytes the earlier parts left over.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
  // Example: "1.2.3" has count 3, so the limit is 2^16 and 3 fills the low two bytes; "0x7f.1" has
  // count 2 and gives (127 << 24) + 1.
  if (numbers[count - 1] >= limit) {
    return fail("invalid URL: IPv4 address out of range");
  }
  std::uint64_t address = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

// URL Standard #concept-ipv6-parser
Result<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  const auto failure = [] { return fail("invalid URL: bad IPv6 address"); };
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t i) {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : kEof;
  };

  // A leading "::" sets compress to 1 after bumping piece_index; a lone leading ":" fails.
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') {
      return failure();
    }
    pointer += 2;
    compress = ++piece_index;
  }
  while (at(pointer) != kEof) {
    // A ninth piece is refused.
    if (piece_index == 8) {
      return failure();
    }
    // Reaching ":" here means "::", because the previous piece already consumed its own colon;
    // only one compression is allowed.
    if (at(pointer) == ':') {
      if (compress) {
        return failure();
      }
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits per piece; a fifth leaves the pointer on a hex digit and fails
    // below.
    while (length < 4 && is_ascii_hex_digit(at(pointer))) {
      value = value * 0x10 + hex_value(at(pointer));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An IPv4 address in the last two pieces: go back and read it as dotted decimal.
      if (length == 0) {
        return failure();
      }
      pointer -= length;
      // Above 6 there is no room for the two pieces an embedded IPv4 address fills.
      if (piece_index > 6) {
        return failure();
      }
      int numbers_seen = 0;
      while (at(pointer) != kEof) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return failure();
          }
        }
        if (!is_ascii_digit(at(pointer))) {
          return failure();
        }
        while (is_ascii_digit(at(pointer))) {
          const unsigned number = at(pointer) - '0';
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return failure();  // no leading zeros
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) {
            return failure();
          }
          ++pointer;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) {
          ++piece_index;
        }
      }
      if (numbers_seen != 4) {
        return failure();
      }
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A trailing single ":" fails.
      if (at(pointer) == kEof) {
        return failure();
      }
    } else if (at(pointer) != kEof) {
      return failure();
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Move the pieces after the "::" to the end; zeros fill the gap.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // Without "::" all eight pieces must be present.
    return failure();
  }
  return address;
}

// URL Standard #concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address) {
  char text[16];
  char* end = text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    end = std::to_chars(end, text + sizeof text, (address >> shift) & 0xFF).ptr;
    if (shift > 0) {
      *end++ = '.';
    }
  }
  return std::string(text, end);
}

// URL Standard #concept-ipv6-serializer
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of zero pieces, if it is longer than one piece.
  std::optional<std::size_t> compress;
  // Starting at 1 keeps a lone zero piece from being compressed, and since only a strictly longer
  // run replaces the best, ties keep the first.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t end = i;
    while (end < 8 && address[end] == 0) {
      ++end;
    }
    if (end - i > best_length) {
      best_length = end - i;
      compress = i;
    }
    i = end == i ? i + 1 : end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < 8; ++i) {
    if (compress && i == *compress) {
      // At index 0 both colons are needed; elsewhere the previous piece already wrote one.
      // Example: "::1" skips to index 7, and "1::" writes "1:" then ":".
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Leading zero digits are dropped, but a zero piece still prints "0".
      if (digit != 0 || started || shift == 0) {
        out += kHex[digit];
        started = true;
      }
    }
    if (i != 7) {
      out += ':';
    }
  }
  return out;
}

// URL Standard #concept-host-parser
Result<ParsedHost> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    // A lone "[" or a missing "]" fails before the IPv6 parser runs.
    if (input.size() < 2 || input.back() != ']') {
      return fail("invalid URL: unclosed IPv6 address");
    }
    FW_TRY(const auto address, parse_ipv6(input.substr(1, input.size() - 2)));
    ParsedHost host{HostKind::Ipv6, "["};
    host.serialized += serialize_ipv6(address);
    host.serialized += ']';
    return host;
  }
  if (is_opaque) {
    return parse_opaque_host(input);
  }
  // Decoding escapes can make the bytes invalid UTF-8; without a "%" they are as they came.
  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = replace_invalid_utf8(percent_decode(input));
    domain = decoded;
  }
  FW_TRY(std::string ascii, domain_to_ascii(domain));
  if (ends_in_a_number(ascii)) {
    FW_TRY(const std::uint32_t address, parse_ipv4(ascii));
    return ParsedHost{HostKind::Ipv4, serialize_ipv4(address)};
  }
  return ParsedHost{HostKind::Domain, std::move(ascii)};
}

}  // namespace fw::url
