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

// What a byte is in a plain URL, one bit per place. The "copied" places hold the bytes that go
// to the serialization as they are; the bytes left out there are percent-encoded on the fly
// (C0 controls and the set's other members) or send the input to the state machine (tab and
// newlines, which the state machine drops, and non-ASCII bytes).
enum Place : std::uint16_t {
  kSchemeByte = 1 << 0,
  kDomainByte = 1 << 1,      // ASCII letters, digits, "-", "." and "_": only lower-cased
  kOpaqueHostByte = 1 << 2,  // kept as written
  kPathCopied = 1 << 3,      // no "/", "?", "#" or "\" (which special URLs read as "/")
  kSpecialQueryCopied = 1 << 4,
  kQueryCopied = 1 << 5,
  kFragmentCopied = 1 << 6,
  kUpperCase = 1 << 7,
  kEncodable = 1 << 8,  // ASCII other than tab, LF and CR
  kPathPlain = 1 << 9,  // a path byte copied as it is, "/" included
  kDotOrPercent = 1 << 10,
};

std::array<std::uint16_t, 256> make_places() {
  std::array<std::uint16_t, 256> places{};
  for (unsigned c = 0; c < 0x80; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    std::uint16_t bits = c == '\t' || c == '\n' || c == '\r' ? 0 : kEncodable;
    if (c >= 'A' && c <= 'Z') {
      bits |= kUpperCase;
    }
    if (c > 0x20 && c < 0x7F) {
      if (is_ascii_alphanumeric(byte) || c == '+' || c == '-' || c == '.') {
        bits |= kSchemeByte;
      }
      if (is_ascii_alphanumeric(byte) || c == '-' || c == '.' || c == '_') {
        bits |= kDomainByte;
      }
      if (std::string_view("#/:<>?@[\\]^|%").find(static_cast<char>(c)) == std::string_view::npos) {
        bits |= kOpaqueHostByte;
      }
    }
    if (!in_encode_set(byte, EncodeSet::Path) && c != '/' && c != '\\' && c != '?' && c != '#') {
      bits |= kPathCopied;
    }
    if ((bits & kPathCopied) != 0 || c == '/') {
      bits |= kPathPlain;
    }
    if (c == '.' || c == '%') {
      bits |= kDotOrPercent;
    }
    if (!in_encode_set(byte, EncodeSet::SpecialQuery) && c != '#') {
      bits |= kSpecialQueryCopied;
    }
    if (!in_encode_set(byte, EncodeSet::Query) && c != '#') {
      bits |= kQueryCopied;
    }
    if (!in_encode_set(byte, EncodeSet::Fragment)) {
      bits |= kFragmentCopied;
    }
    places[c] = bits;
  }
  return places;
}

// Built at start-up from the percent-encode sets.
const std::array<std::uint16_t, 256> kPlaces = make_places();

std::uint16_t places_of(char c) {
  return kPlaces[static_cast<unsigned char>(c)];
}

// The end of the run of bytes from `i` that may stand in `place`; `seen` collects their places.
std::size_t skip(std::string_view s, std::size_t i, Place place, std::uint16_t& seen) {
  while (i < s.size()) {
    const std::uint16_t bits = places_of(s[i]);
    if ((bits & place) == 0) {
      break;
    }
    seen |= bits;
    ++i;
  }
  return i;
}

std::size_t skip(std::string_view s, std::size_t i, Place place) {
  std::uint16_t seen = 0;
  return skip(s, i, place, seen);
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
// non-special scheme; nothing for "file". Told apart by length and first letter, then checked.
std::optional<SchemeKind> kind_of(std::string_view scheme) {
  struct Candidate {
    std::string_view name;
    std::optional<std::uint16_t> port;
  };
  Candidate candidate;
  const char first = ascii_lower(scheme.front());
  switch (scheme.size()) {
    case 2:
      candidate = {"ws", 80};
      break;
    case 3:
      candidate = first == 'w' ? Candidate{"wss", 443} : Candidate{"ftp", 21};
      break;
    case 4:
      candidate = first == 'h' ? Candidate{"http", 80} : Candidate{"file", std::nullopt};
      break;
    case 5:
      candidate = {"https", 443};
      break;
    default:
      return SchemeKind{};
  }
  if (!ascii_iequals(scheme, candidate.name)) {
    return SchemeKind{};
  }
  if (!candidate.port) {
    return std::nullopt;  // "file"
  }
  return SchemeKind{true, candidate.port};
}

// Four decimal numbers up to 255 without leading zeros: an IPv4 host the IPv4 serializer would
// write back as it is.
bool is_canonical_ipv4(std::string_view host) {
  int parts = 0;
  std::size_t i = 0;
  for (;;) {
    const std::size_t start = i;
    unsigned value = 0;
    while (i < host.size() && is_ascii_digit(host[i]) && i - start < 3) {
      value = value * 10 + static_cast<unsigned>(host[i] - '0');
      ++i;
    }
    const std::size_t length = i - start;
    if (length == 0 || value > 255 || (length > 1 && host[start] == '0')) {
      return false;
    }
    ++parts;
    if (i == host.size()) {
      return parts == 4;
    }
    if (host[i] != '.' || parts == 4) {
      return false;
    }
    ++i;
  }
}

// Copies the bytes of `input` from `i` on that may stand in `copied`, percent-encoding the
// encodable ones that may not, up to the first byte in `stops`. Gives where it stopped, or
// nothing at a byte that only the state machine handles.
std::optional<std::size_t> copy_encoding(std::string_view input, std::size_t i, std::string& out,
                                         Place copied, std::string_view stops) {
  for (;;) {
    const std::size_t run_end = skip(input, i, copied);
    out.append(input.substr(i, run_end - i));
    i = run_end;
    if (i == input.size() || stops.find(input[i]) != std::string_view::npos) {
      return i;
    }
    if ((places_of(input[i]) & kEncodable) == 0) {
      return std::nullopt;
    }
    detail::append_escape(out, static_cast<unsigned char>(input[i]));
    ++i;
  }
}

// The path state over a path that starts with "/": each segment is encoded into `href`, and a
// "." or ".." segment (percent-encoded dots included) is resolved as soon as it ends.
std::optional<std::size_t> write_path(std::string_view input, std::size_t i, bool special,
                                      std::string& href, std::size_t path_start) {
  // "\" is a delimiter in special URLs (left to the state machine), a path byte in others.
  constexpr std::string_view kStops = "/?#\\";
  while (i < input.size() && input[i] == '/') {
    href += '/';
    const std::size_t segment_start = href.size();
    ++i;
    const bool may_be_dots = i < input.size() && (input[i] == '.' || input[i] == '%');
    for (;;) {
      const std::optional<std::size_t> end = copy_encoding(input, i, href, kPathCopied, kStops);
      if (!end) {
        return std::nullopt;
      }
      i = *end;
      if (i < input.size() && input[i] == '\\') {
        if (special) {
          return std::nullopt;
        }
        href += '\\';
        ++i;
        continue;
      }
      break;
    }
    if (!may_be_dots) {
      continue;
    }
    const std::string_view segment = std::string_view(href).substr(segment_start);
    const bool at_slash = i < input.size() && input[i] == '/';
    const bool double_dot = is_double_dot_segment(segment);
    if (double_dot || is_single_dot_segment(segment)) {
      href.resize(segment_start - 1);
      if (double_dot) {
        // Shorten the path: drop its last segment.
        const std::size_t last = href.rfind('/');
        if (last != std::string::npos && last >= path_start) {
          href.resize(last);
        }
      }
      if (!at_slash) {
        href += '/';
      }
    }
  }
  return i;
}

// Where "?" and "#" start the query and fragment of a tail that needs no change.
struct PlainTail {
  std::size_t query_at = std::string_view::npos;
  std::size_t fragment_at = std::string_view::npos;
};

// Path, query and fragment from `i` when they go to the serialization unchanged: nothing to
// encode and, when a "." or "%" appears in the path, no dot segment. Nothing otherwise.
std::optional<PlainTail> plain_tail(std::string_view input, std::size_t i, bool special) {
  PlainTail tail;
  std::uint16_t path_seen = 0;
  const std::size_t path_end = skip(input, i, kPathPlain, path_seen);
  if ((path_seen & kDotOrPercent) != 0 && has_dot_segment(input.substr(i, path_end - i))) {
    return std::nullopt;
  }
  i = path_end;
  if (i < input.size() && input[i] == '?') {
    tail.query_at = i;
    i = skip(input, i + 1, special ? kSpecialQueryCopied : kQueryCopied);
  }
  if (i < input.size() && input[i] == '#') {
    tail.fragment_at = i;
    i = skip(input, i + 1, kFragmentCopied);
  }
  if (i != input.size()) {
    return std::nullopt;
  }
  return tail;
}

// Path, query and fragment from `i`, encoded and resolved as the state machine does; false at a
// byte that only the state machine handles.
bool write_tail(std::string_view input, std::size_t i, bool special, std::string& href,
                UrlLayout& layout) {
  const std::size_t n = input.size();
  if (i < n && input[i] == '/') {
    const std::optional<std::size_t> path_end =
        write_path(input, i, special, href, layout.path_start);
    if (!path_end) {
      return false;
    }
    i = *path_end;
  } else if (special) {
    href += '/';
  }
  if (i < n && input[i] == '?') {
    layout.query_start = static_cast<std::uint32_t>(href.size());
    href += '?';
    const std::optional<std::size_t> query_end =
        copy_encoding(input, i + 1, href, special ? kSpecialQueryCopied : kQueryCopied, "#");
    if (!query_end) {
      return false;
    }
    i = *query_end;
  }
  if (i < n) {  // at "#"
    layout.fragment_start = static_cast<std::uint32_t>(href.size());
    href += '#';
    if (!copy_encoding(input, i + 1, href, kFragmentCopied, {})) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Url> parse_plain_url(std::string_view input) {
  const std::size_t n = input.size();
  // Encoding makes at most three bytes of one.
  if (n > kMaxSerializedSize / 3 - 1 || n == 0 || !is_ascii_alpha(input[0]) ||
      static_cast<unsigned char>(input[n - 1]) <= 0x20) {
    return std::nullopt;
  }
  // Scheme, then "://".
  std::uint16_t scheme_seen = places_of(input[0]);
  const std::size_t scheme_end = skip(input, 1, kSchemeByte, scheme_seen);
  if (input.substr(scheme_end, 3) != "://") {
    return std::nullopt;
  }
  const std::optional<SchemeKind> kind = kind_of(input.substr(0, scheme_end));
  if (!kind) {
    return std::nullopt;
  }

  // Host: a plain ASCII domain, a decimal IPv4 address written as its serializer writes it, or
  // an opaque host.
  const std::size_t host_start = scheme_end + 3;
  std::uint16_t host_seen = 0;
  const std::size_t host_end =
      skip(input, host_start, kind->special ? kDomainByte : kOpaqueHostByte, host_seen);
  if (host_end == host_start) {
    return std::nullopt;
  }
  HostKind host_kind = kind->special ? HostKind::Domain : HostKind::Opaque;
  if (kind->special) {
    const std::string_view host = input.substr(host_start, host_end - host_start);
    std::string_view last_label = host;
    if (last_label.ends_with('.')) {
      last_label.remove_suffix(1);
    }
    last_label.remove_prefix(last_label.rfind('.') + 1);  // npos + 1 is 0
    if (!last_label.empty() && is_ascii_digit(last_label.front())) {
      if (!is_canonical_ipv4(host)) {
        return std::nullopt;
      }
      host_kind = HostKind::Ipv4;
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
  if (i < n && input[i] != '/' && input[i] != '?' && input[i] != '#') {
    return std::nullopt;
  }

  // The serialization: the scheme and a special host lower-cased where they hold upper case,
  // the port without leading zeros or dropped when it is the default, then path, query and
  // fragment encoded as they are copied.
  std::string href;
  href.reserve(n + 8);
  href.append(input.substr(0, host_end));
  if ((scheme_seen & kUpperCase) != 0) {
    lower_in_place(href, 0, scheme_end);
  }
  if (kind->special && (host_seen & kUpperCase) != 0) {
    lower_in_place(href, host_start, host_end);
  }
  UrlLayout layout;
  layout.scheme_end = static_cast<std::uint32_t>(scheme_end);
  layout.username_end = layout.host_start = static_cast<std::uint32_t>(host_start);
  layout.host_end = static_cast<std::uint32_t>(host_end);
  layout.host_kind = host_kind;
  layout.port = port;
  if (port) {
    char digits[6];
    const auto written = std::to_chars(digits, digits + sizeof digits, *port);
    href += ':';
    href.append(digits, written.ptr);
  }
  const std::size_t path_start = href.size();
  layout.path_start = static_cast<std::uint32_t>(path_start);
  if (const std::optional<PlainTail> tail = plain_tail(input, i, kind->special)) {
    if (kind->special && (i == n || input[i] != '/')) {
      href += '/';
    }
    // Path, query and fragment are copied unchanged, each as far from the path as before.
    const std::size_t copied_at = href.size();
    href.append(input.substr(i));
    if (tail->query_at != std::string_view::npos) {
      layout.query_start = static_cast<std::uint32_t>(copied_at + (tail->query_at - i));
    }
    if (tail->fragment_at != std::string_view::npos) {
      layout.fragment_start = static_cast<std::uint32_t>(copied_at + (tail->fragment_at - i));
    }
  } else if (!write_tail(input, i, kind->special, href, layout)) {
    return std::nullopt;
  }
  return UrlBuilder::assemble(std::move(href), layout);
}

}  // namespace fw::url
