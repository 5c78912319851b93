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
// Eight bytes at a time while all of them may, then byte by byte.
std::size_t skip(std::string_view s, std::size_t i, Place place, std::uint16_t& seen) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  while (i + 8 <= s.size()) {
    const unsigned char* p = bytes + i;
    const std::uint16_t a = kPlaces[p[0]] & kPlaces[p[1]] & kPlaces[p[2]] & kPlaces[p[3]];
    const std::uint16_t b = kPlaces[p[4]] & kPlaces[p[5]] & kPlaces[p[6]] & kPlaces[p[7]];
    if ((a & b & place) == 0) {
      break;
    }
    seen |= kPlaces[p[0]] | kPlaces[p[1]] | kPlaces[p[2]] | kPlaces[p[3]] | kPlaces[p[4]] |
            kPlaces[p[5]] | kPlaces[p[6]] | kPlaces[p[7]];
    i += 8;
  }
  while (i < s.size()) {
    const std::uint16_t bits = kPlaces[bytes[i]];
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

// What the fast path knows of a scheme, as one number (small structs of flags and optionals
// cost more here than the work they describe): the default port of a special scheme with a host
// of its own, or one of these.
constexpr int kNotSpecial = -1;
constexpr int kFile = -2;

// Told apart by length and first letter, then checked.
int classify_scheme(std::string_view scheme) {
  const char first = ascii_lower(scheme.front());
  switch (scheme.size()) {
    case 2:
      return ascii_iequals(scheme, "ws") ? 80 : kNotSpecial;
    case 3:
      if (first == 'w') {
        return ascii_iequals(scheme, "wss") ? 443 : kNotSpecial;
      }
      return ascii_iequals(scheme, "ftp") ? 21 : kNotSpecial;
    case 4:
      if (first == 'h') {
        return ascii_iequals(scheme, "http") ? 80 : kNotSpecial;
      }
      return ascii_iequals(scheme, "file") ? kFile : kNotSpecial;
    case 5:
      return ascii_iequals(scheme, "https") ? 443 : kNotSpecial;
    default:
      return kNotSpecial;
  }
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
// Where "?" and "#" stand, npos when absent.
struct Delimiters {
  std::size_t query_at = std::string_view::npos;
  std::size_t fragment_at = std::string_view::npos;
};

// Whether path, query and fragment from `i` go to the serialization unchanged: nothing to
// encode and, when a "." or "%" appears in the path, no dot segment. `tail` gets the delimiters
// in the input.
bool is_plain_tail(std::string_view input, std::size_t i, bool special, Delimiters& tail) {
  std::uint16_t path_seen = 0;
  const std::size_t path_end = skip(input, i, kPathPlain, path_seen);
  if ((path_seen & kDotOrPercent) != 0 && has_dot_segment(input.substr(i, path_end - i))) {
    return false;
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
  return i == input.size();
}

// Path, query and fragment from `i`, encoded and resolved as the state machine does; false at a
// byte that only the state machine handles. `tail` gets the delimiters in `href`.
bool write_tail(std::string_view input, std::size_t i, bool special, std::string& href,
                std::size_t path_start, Delimiters& tail) {
  const std::size_t n = input.size();
  if (i < n && input[i] == '/') {
    const std::optional<std::size_t> path_end = write_path(input, i, special, href, path_start);
    if (!path_end) {
      return false;
    }
    i = *path_end;
  } else if (special) {
    href += '/';
  }
  if (i < n && input[i] == '?') {
    tail.query_at = href.size();
    href += '?';
    const std::optional<std::size_t> query_end =
        copy_encoding(input, i + 1, href, special ? kSpecialQueryCopied : kQueryCopied, "#");
    if (!query_end) {
      return false;
    }
    i = *query_end;
  }
  if (i < n) {  // at "#"
    tail.fragment_at = href.size();
    href += '#';
    if (!copy_encoding(input, i + 1, href, kFragmentCopied, {})) {
      return false;
    }
  }
  return true;
}

// A first path segment that is a Windows drive letter written with "|" gets ":" instead.
// URL Standard #windows-drive-letter
void normalize_drive_letter(std::string& href, std::size_t path_start) {
  const std::string_view path = std::string_view(href).substr(path_start);
  if (path.size() >= 3 && is_ascii_alpha(path[1]) && path[2] == '|' &&
      (path.size() == 3 || path[3] == '/' || path[3] == '?' || path[3] == '#')) {
    href[path_start + 2] = ':';
  }
}

}  // namespace

std::optional<Url> parse_plain_url(std::string_view input, PlainStop* stop) {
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
  const int scheme_class = classify_scheme(input.substr(0, scheme_end));
  const bool file = scheme_class == kFile;
  const bool special = scheme_class != kNotSpecial;

  // Host: a plain ASCII domain, a decimal IPv4 address written as its serializer writes it, an
  // opaque host, or the empty host of "file:///".
  const std::size_t host_start = scheme_end + 3;
  std::uint16_t host_seen = 0;
  const std::size_t host_end =
      file ? host_start
           : skip(input, host_start, special ? kDomainByte : kOpaqueHostByte, host_seen);
  if (file ? host_start == n || input[host_start] != '/' : host_end == host_start) {
    return std::nullopt;
  }
  HostKind host_kind = file ? HostKind::Empty : special ? HostKind::Domain : HostKind::Opaque;
  if (special && !file) {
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
  int port = -1;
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
    if (static_cast<int>(value) != scheme_class) {
      port = static_cast<int>(value);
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
  if (special && (host_seen & kUpperCase) != 0) {
    lower_in_place(href, host_start, host_end);
  }
  if (port >= 0) {
    char digits[6];
    const auto written = std::to_chars(digits, digits + sizeof digits, port);
    href += ':';
    href.append(digits, written.ptr);
  }
  const std::size_t path_start = href.size();
  Delimiters tail;
  if (is_plain_tail(input, i, special, tail)) {
    if (special && (i == n || input[i] != '/')) {
      href += '/';
    }
    // Path, query and fragment are copied unchanged, each as far from the path as before.
    const std::size_t shift = href.size() - i;
    href.append(input.substr(i));
    tail.query_at += tail.query_at != std::string_view::npos ? shift : 0;
    tail.fragment_at += tail.fragment_at != std::string_view::npos ? shift : 0;
    if (file) {
      normalize_drive_letter(href, path_start);
    }
  } else if (file || !write_tail(input, i, special, href, path_start, tail)) {
    // The state machine goes on from here (file paths keep a drive letter through "..").
    if (stop != nullptr) {
      *stop = PlainStop{.tail_at = i,
                        .scheme_end = scheme_end,
                        .host_start = host_start,
                        .host_end = host_end,
                        .host_kind = host_kind,
                        .port = port};
    }
    return std::nullopt;
  }
  const auto offset = [](std::size_t at) {
    return at == std::string_view::npos
               ? std::nullopt
               : std::optional<std::uint32_t>(static_cast<std::uint32_t>(at));
  };
  return UrlBuilder::assemble(
      std::move(href),
      UrlLayout{.scheme_end = static_cast<std::uint32_t>(scheme_end),
                .username_end = static_cast<std::uint32_t>(host_start),
                .host_start = static_cast<std::uint32_t>(host_start),
                .host_end = static_cast<std::uint32_t>(host_end),
                .path_start = static_cast<std::uint32_t>(path_start),
                .query_start = offset(tail.query_at),
                .fragment_start = offset(tail.fragment_at),
                .port = port >= 0 ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(port))
                                  : std::nullopt,
                .host_kind = host_kind});
}

}  // namespace fw::url
