#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/url/ascii.h"
#include "framework/url/dot_segments.h"
#include "framework/url/parser.h"
#include "framework/url/percent_encoding.h"
#include "framework/url/url_record.h"

namespace fw::url {
namespace {

// What a byte may be in a plain URL, one bit per place. Every place leaves out the bytes that
// would need percent-encoding there, C0 controls, space and all non-ASCII bytes.
enum Place : std::uint8_t {
  kSchemeByte = 1 << 0,
  kDomainByte = 1 << 1,      // ASCII letters, digits, "-", "." and "_": only lower-cased
  kOpaqueHostByte = 1 << 2,  // kept as written
  kPathByte = 1 << 3,        // no "\", which special URLs read as "/"
  kSpecialQueryByte = 1 << 4,
  kQueryByte = 1 << 5,
  kFragmentByte = 1 << 6,
};

std::array<std::uint8_t, 256> make_places() {
  std::array<std::uint8_t, 256> places{};
  for (unsigned c = 0x21; c < 0x7F; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    std::uint8_t bits = 0;
    if (is_ascii_alphanumeric(byte) || c == '+' || c == '-' || c == '.') {
      bits |= kSchemeByte;
    }
    if (is_ascii_alphanumeric(byte) || c == '-' || c == '.' || c == '_') {
      bits |= kDomainByte;
    }
    if (std::string_view("#/:<>?@[\\]^|%").find(static_cast<char>(c)) == std::string_view::npos) {
      bits |= kOpaqueHostByte;
    }
    if (!in_encode_set(byte, EncodeSet::Path) && c != '\\' && c != '?' && c != '#') {
      bits |= kPathByte;
    }
    if (!in_encode_set(byte, EncodeSet::SpecialQuery) && c != '#') {
      bits |= kSpecialQueryByte;
    }
    if (!in_encode_set(byte, EncodeSet::Query) && c != '#') {
      bits |= kQueryByte;
    }
    if (!in_encode_set(byte, EncodeSet::Fragment)) {
      bits |= kFragmentByte;
    }
    places[c] = bits;
  }
  return places;
}

// Built at start-up from the percent-encode sets (constant-initialized, so already there).
const std::array<std::uint8_t, 256> kPlaces = make_places();

bool is(char c, Place place) {
  return (kPlaces[static_cast<unsigned char>(c)] & place) != 0;
}

// The end of the run of bytes from `i` that may stand in `place`.
std::size_t skip(std::string_view s, std::size_t i, Place place) {
  while (i < s.size() && is(s[i], place)) {
    ++i;
  }
  return i;
}

bool has_dot_segment(std::string_view path) {
  while (!path.empty()) {
    path.remove_prefix(1);  // the "/"
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (is_single_dot_segment(segment) || is_double_dot_segment(segment)) {
      return true;
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  return false;
}

void lower_in_place(std::string& s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    s[i] = ascii_lower(s[i]);
  }
}

struct SchemeKind {
  bool special = false;
  std::optional<std::uint16_t> default_port;
};

// The special schemes with a host of their own ("file" is not one of them here), or a
// non-special scheme; nothing for "file".
std::optional<SchemeKind> kind_of(std::string_view scheme) {
  if (ascii_iequals(scheme, "https") || ascii_iequals(scheme, "wss")) {
    return SchemeKind{true, 443};
  }
  if (ascii_iequals(scheme, "http") || ascii_iequals(scheme, "ws")) {
    return SchemeKind{true, 80};
  }
  if (ascii_iequals(scheme, "ftp")) {
    return SchemeKind{true, 21};
  }
  if (ascii_iequals(scheme, "file")) {
    return std::nullopt;
  }
  return SchemeKind{};
}

}  // namespace

std::optional<Url> parse_plain_url(std::string_view input) {
  const std::size_t n = input.size();
  if (n > kMaxSerializedSize / 2 || n == 0 || !is_ascii_alpha(input[0])) {
    return std::nullopt;
  }
  // Scheme, then "://".
  const std::size_t scheme_end = skip(input, 1, kSchemeByte);
  if (input.substr(scheme_end, 3) != "://") {
    return std::nullopt;
  }
  const std::optional<SchemeKind> kind = kind_of(input.substr(0, scheme_end));
  if (!kind) {
    return std::nullopt;
  }

  // Host: a plain ASCII domain that does not end in a number, or an opaque host.
  const std::size_t host_start = scheme_end + 3;
  const std::size_t host_end =
      skip(input, host_start, kind->special ? kDomainByte : kOpaqueHostByte);
  if (host_end == host_start) {
    return std::nullopt;
  }
  if (kind->special) {
    std::string_view last_label = input.substr(host_start, host_end - host_start);
    if (last_label.ends_with('.')) {
      last_label.remove_suffix(1);
    }
    last_label.remove_prefix(last_label.rfind('.') + 1);  // npos + 1 is 0
    if (!last_label.empty() && is_ascii_digit(last_label.front())) {
      return std::nullopt;
    }
  }

  std::size_t i = host_end;
  std::optional<std::uint16_t> port;
  if (i < n && input[i] == ':') {
    std::uint32_t value = 0;
    const std::size_t digits_start = ++i;
    for (; i < n && is_ascii_digit(input[i]); ++i) {
      value = value * 10 + static_cast<std::uint32_t>(input[i] - '0');
      if (value > 65535) {
        return std::nullopt;
      }
    }
    if (i == digits_start) {
      return std::nullopt;
    }
    if (value != kind->default_port) {
      port = static_cast<std::uint16_t>(value);
    }
  }

  const std::size_t path_start = i;
  i = skip(input, i, kPathByte);
  const std::size_t path_end = i;
  const std::string_view path = input.substr(path_start, path_end - path_start);
  if ((!path.empty() && path.front() != '/') || has_dot_segment(path)) {
    return std::nullopt;
  }
  std::optional<std::size_t> query_at;
  if (i < n && input[i] == '?') {
    query_at = i;
    i = skip(input, i + 1, kind->special ? kSpecialQueryByte : kQueryByte);
  }
  std::optional<std::size_t> fragment_at;
  if (i < n && input[i] == '#') {
    fragment_at = i;
    i = skip(input, i + 1, kFragmentByte);
  }
  if (i != n) {
    return std::nullopt;
  }

  // The serialization is the input with the scheme (and a special host) lower-cased, the port
  // written without leading zeros or dropped when it is the default, and "/" for an empty path
  // of a special URL.
  std::string href;
  href.reserve(n + 1);
  href.append(input.substr(0, host_end));
  lower_in_place(href, 0, scheme_end);
  if (kind->special) {
    lower_in_place(href, host_start, host_end);
  }
  UrlLayout layout;
  layout.scheme_end = static_cast<std::uint32_t>(scheme_end);
  layout.username_end = layout.host_start = static_cast<std::uint32_t>(host_start);
  layout.host_end = static_cast<std::uint32_t>(host_end);
  layout.host_kind = kind->special ? HostKind::Domain : HostKind::Opaque;
  layout.port = port;
  if (port) {
    char digits[6];
    const auto written = std::to_chars(digits, digits + sizeof digits, *port);
    href += ':';
    href.append(digits, written.ptr);
  }
  layout.path_start = static_cast<std::uint32_t>(href.size());
  if (path.empty() && kind->special) {
    href += '/';
  }
  // Path, query and fragment are copied unchanged, each as far from the path as before.
  const std::size_t copied_at = href.size();
  href.append(input.substr(path_start));
  if (query_at) {
    layout.query_start = static_cast<std::uint32_t>(copied_at + (*query_at - path_start));
  }
  if (fragment_at) {
    layout.fragment_start = static_cast<std::uint32_t>(copied_at + (*fragment_at - path_start));
  }
  return UrlBuilder::assemble(std::move(href), layout);
}

}  // namespace fw::url
