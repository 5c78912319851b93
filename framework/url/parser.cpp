// The basic URL parser of the WHATWG URL Standard, without state override (no setters): one
// loop over the input around one switch on the state, states named as the Standard names them.
// URL Standard #concept-basic-url-parser

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/url/ascii.h"
#include "framework/url/dot_segments.h"
#include "framework/url/host.h"
#include "framework/url/parser.h"
#include "framework/url/percent_encoding.h"
#include "framework/url/scheme.h"
#include "framework/url/url.h"
#include "framework/url/url_record.h"
#include "framework/url/utf8.h"

namespace fw::url {
namespace {

constexpr int kEof = -1;
constexpr const char* kInvalid = "invalid URL";

enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

bool is_c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
bool is_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

// The basic URL parser's first steps (URL Standard #concept-basic-url-parser).
// Strips leading and trailing C0 controls and spaces, drops every tab and newline, and makes
// the bytes valid UTF-8. Copies into `storage` only when something has to change inside.
std::string_view prepare_input(std::string_view input, std::string& storage) {
  while (!input.empty() && is_c0_control_or_space(input.front())) {
    input.remove_prefix(1);
  }
  while (!input.empty() && is_c0_control_or_space(input.back())) {
    input.remove_suffix(1);
  }
  bool has_tab_or_newline = false;
  bool has_non_ascii = false;
  for (char c : input) {
    has_tab_or_newline = has_tab_or_newline || is_tab_or_newline(c);
    has_non_ascii = has_non_ascii || static_cast<unsigned char>(c) >= 0x80;
  }
  if (has_tab_or_newline) {
    storage.reserve(input.size());
    for (char c : input) {
      if (!is_tab_or_newline(c)) {
        storage += c;
      }
    }
    input = storage;
  }
  if (has_non_ascii && !is_valid_utf8(input)) {
    storage = replace_invalid_utf8(input);
    input = storage;
  }
  return input;
}

// URL Standard #windows-drive-letter
// Two code points: an ASCII letter, then ":" or "|" ("normalized" only with ":").
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}
// URL Standard #start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) {
    return false;
  }
  return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

// The first segment of a serialized hierarchical path ("/C:/x" gives "C:").
std::string_view first_segment(std::string_view path) {
  if (path.empty()) {
    return {};
  }
  const std::size_t end = path.find('/', 1);
  return path.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
}

void append_segment(UrlRecord& url, std::string_view segment) {
  url.path += '/';
  url.path += segment;
}

// URL Standard #shorten-a-urls-path
// Removes the last segment, except the drive letter that is a file URL's only segment.
void shorten_path(UrlRecord& url) {
  if (url.scheme == "file" && url.path.find('/', 1) == std::string::npos &&
      is_normalized_windows_drive_letter(first_segment(url.path))) {
    return;
  }
  const std::size_t last = url.path.rfind('/');
  if (last != std::string::npos) {
    url.path.resize(last);
  }
}

std::optional<ParsedHost> host_of(const Url& url) {
  if (!url.has_host()) {
    return std::nullopt;
  }
  return ParsedHost{*url.host_kind(), std::string(url.hostname())};
}

std::optional<std::string> query_of(const Url& url) {
  const auto query = url.query();
  return query ? std::optional<std::string>(*query) : std::nullopt;
}

void copy_authority(UrlRecord& url, const Url& base) {
  url.username = base.username();
  url.password = base.password();
  url.host = host_of(base);
  url.port = base.port();
}

bool ends_authority(int c, bool special) {
  return c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\');
}

bool is_scheme_byte(char c) {
  return is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.';
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    c = ascii_lower(c);
  }
  return out;
}

// The bytes of `input` from `from` up to the first for which `stops` is true, or to the end.
template <typename Stops>
std::string_view run_until(std::string_view input, std::ptrdiff_t from, Stops stops) {
  auto end = static_cast<std::size_t>(from);
  while (end < input.size() && !stops(input[end])) {
    ++end;
  }
  return input.substr(static_cast<std::size_t>(from), end - static_cast<std::size_t>(from));
}

// Fills `url` in place, from `state` at `pointer` on (an empty record at the scheme start state
// for a whole input).
Result<void> run_state_machine(std::string_view input, const Url* base, UrlRecord& url,
                               State state = State::SchemeStart, std::ptrdiff_t pointer = 0) {
  const auto n = static_cast<std::ptrdiff_t>(input.size());
  std::string buffer;
  // The input after the current code point.
  const auto remaining = [&] { return input.substr(static_cast<std::size_t>(pointer + 1)); };
  // The input from the current code point on.
  const auto from_pointer = [&] { return input.substr(static_cast<std::size_t>(pointer)); };
  // Encodes the current code point and the ones after it up to the first that `stops`, in one
  // go, and leaves the pointer on the last one encoded.
  const auto encode_run = [&](std::string& out, EncodeSet set, auto stops) {
    std::ptrdiff_t end = pointer + 1;
    while (end < n && !stops(input[end])) {
      ++end;
    }
    append_percent_encoded(out, input.substr(pointer, end - pointer), set);
    pointer = end - 1;
  };

  for (;;) {
    const int c = pointer < n ? static_cast<unsigned char>(input[pointer]) : kEof;
    switch (state) {
      // URL Standard #scheme-start-state
      case State::SchemeStart:
        if (is_ascii_alpha(c)) {
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --pointer;
        }
        break;

      // URL Standard #scheme-state
      case State::Scheme: {
        // The scheme is the run of scheme bytes from the start, if a ":" ends it.
        std::ptrdiff_t end = pointer;
        while (end < n && is_scheme_byte(input[end])) {
          ++end;
        }
        if (end == n || input[end] != ':') {
          // Not a scheme after all: start over, reading the input as relative.
          state = State::NoScheme;
          pointer = -1;
          break;
        }
        url.scheme = lower_ascii(input.substr(0, static_cast<std::size_t>(end)));
        pointer = end;
        url.special = is_special_scheme(url.scheme);
        if (url.scheme == "file") {
          state = State::File;
        } else if (url.special && base && base->scheme() == url.scheme) {
          state = State::SpecialRelativeOrAuthority;
        } else if (url.special) {
          state = State::SpecialAuthoritySlashes;
        } else if (remaining().starts_with('/')) {
          state = State::PathOrAuthority;
          ++pointer;
        } else {
          url.opaque_path = true;
          state = State::OpaquePath;
        }
        break;
      }

      // URL Standard #no-scheme-state
      case State::NoScheme:
        if (!base || (base->has_opaque_path() && c != '#')) {
          return fail(kInvalid);
        }
        if (base->has_opaque_path()) {
          // Only a fragment may follow a base with an opaque path.
          url.scheme = base->scheme();
          url.special = base->is_special();
          url.path = base->path();
          url.opaque_path = true;
          url.query = query_of(*base);
          url.fragment.emplace();
          state = State::Fragment;
        } else if (base->scheme() != "file") {
          state = State::Relative;
          --pointer;
        } else {
          state = State::File;
          --pointer;
        }
        break;

      // URL Standard #special-relative-or-authority-state
      case State::SpecialRelativeOrAuthority:
        if (c == '/' && remaining().starts_with('/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          state = State::Relative;
          --pointer;
        }
        break;

      // URL Standard #path-or-authority-state
      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      // URL Standard #relative-state
      case State::Relative:
        url.scheme = base->scheme();
        url.special = base->is_special();
        if (c == '/' || (url.special && c == '\\')) {
          state = State::RelativeSlash;
        } else {
          copy_authority(url, *base);
          url.path = base->path();
          url.query = query_of(*base);
          if (c == '?') {
            url.query.emplace();
            state = State::Query;
          } else if (c == '#') {
            url.fragment.emplace();
            state = State::Fragment;
          } else if (c != kEof) {
            url.query.reset();
            shorten_path(url);
            state = State::Path;
            --pointer;
          }
        }
        break;

      // URL Standard #relative-slash-state
      case State::RelativeSlash:
        if (url.special && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          copy_authority(url, *base);
          state = State::Path;
          --pointer;
        }
        break;

      // URL Standard #special-authority-slashes-state
      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && remaining().starts_with('/')) {
          ++pointer;
        } else {
          --pointer;
        }
        break;

      // URL Standard #special-authority-ignore-slashes-state
      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --pointer;
        }
        break;

      // URL Standard #authority-state
      case State::Authority: {
        // The authority runs to the first delimiter; what comes before its last "@" is user
        // info, whose first ":" parts user name and password (later "@"s and ":"s are encoded).
        const std::string_view authority = run_until(input, pointer, [&](char ch) {
          return ends_authority(static_cast<unsigned char>(ch), url.special);
        });
        const std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
          if (at + 1 == authority.size()) {
            return fail(kInvalid);
          }
          const std::string_view userinfo = authority.substr(0, at);
          const std::size_t colon = userinfo.find(':');
          append_percent_encoded(url.username, userinfo.substr(0, colon), EncodeSet::Userinfo);
          if (colon != std::string_view::npos) {
            append_percent_encoded(url.password, userinfo.substr(colon + 1), EncodeSet::Userinfo);
          }
          pointer += static_cast<std::ptrdiff_t>(at) + 1;
        }
        state = State::Host;
        --pointer;
        break;
      }

      // URL Standard #host-state
      case State::Host: {
        // The host runs to the end of the authority, or to a ":" outside brackets.
        bool inside_brackets = false;
        const std::string_view host = run_until(input, pointer, [&](char ch) {
          if (ch == '[') {
            inside_brackets = true;
          } else if (ch == ']') {
            inside_brackets = false;
          }
          return (ch == ':' && !inside_brackets) ||
                 ends_authority(static_cast<unsigned char>(ch), url.special);
        });
        pointer += static_cast<std::ptrdiff_t>(host.size());
        if (pointer < n && input[pointer] == ':') {
          if (host.empty()) {
            return fail(kInvalid);
          }
          state = State::Port;
        } else {
          if (url.special && host.empty()) {
            return fail(kInvalid);
          }
          state = State::PathStart;
          --pointer;
        }
        FW_TRY(url.host, parse_host(host, !url.special));
        break;
      }

      // URL Standard #port-state
      case State::Port: {
        const std::string_view digits =
            run_until(input, pointer, [](char ch) { return !is_ascii_digit(ch); });
        pointer += static_cast<std::ptrdiff_t>(digits.size());
        if (pointer < n &&
            !ends_authority(static_cast<unsigned char>(input[pointer]), url.special)) {
          return fail(kInvalid);
        }
        if (!digits.empty()) {
          std::uint32_t port = 0;
          for (char digit : digits) {
            port = port * 10 + static_cast<std::uint32_t>(digit - '0');
            if (port > 65535) {
              return fail(kInvalid);
            }
          }
          // A port equal to the scheme's default is not kept.
          if (default_port(url.scheme) != port) {
            url.port = static_cast<std::uint16_t>(port);
          }
        }
        state = State::PathStart;
        --pointer;
        break;
      }

      // URL Standard #file-state
      case State::File:
        url.scheme = "file";
        url.special = true;
        url.host = ParsedHost{};
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base && base->scheme() == "file") {
          url.host = host_of(*base);
          url.path = base->path();
          url.query = query_of(*base);
          if (c == '?') {
            url.query.emplace();
            state = State::Query;
          } else if (c == '#') {
            url.fragment.emplace();
            state = State::Fragment;
          } else if (c != kEof) {
            url.query.reset();
            // A drive letter starts a path of its own instead of resolving against the base.
            if (!starts_with_windows_drive_letter(from_pointer())) {
              shorten_path(url);
            } else {
              url.path.clear();
            }
            state = State::Path;
            --pointer;
          }
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      // URL Standard #file-slash-state
      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base && base->scheme() == "file") {
            url.host = host_of(*base);
            // "/x" against a base on drive C: stays on C:.
            const std::string_view base_drive = first_segment(base->path());
            if (!starts_with_windows_drive_letter(from_pointer()) &&
                is_normalized_windows_drive_letter(base_drive)) {
              append_segment(url, base_drive);
            }
          }
          state = State::Path;
          --pointer;
        }
        break;

      // URL Standard #file-host-state
      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (is_windows_drive_letter(buffer)) {
            // "file://C:/" is a path: the buffer goes on into the path state as it is.
            state = State::Path;
          } else if (buffer.empty()) {
            url.host = ParsedHost{};
            state = State::PathStart;
          } else {
            FW_TRY(ParsedHost host, parse_host(buffer, false));
            if (host.serialized == "localhost") {
              host = ParsedHost{};
            }
            url.host = std::move(host);
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      // URL Standard #path-start-state
      case State::PathStart:
        if (url.special) {
          state = State::Path;
          if (c != '/' && c != '\\') {
            --pointer;
          }
        } else if (c == '?') {
          url.query.emplace();
          state = State::Query;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != '/') {
            --pointer;
          }
        }
        break;

      // URL Standard #path-state
      case State::Path:
        if (c == kEof || c == '/' || (url.special && c == '\\') || c == '?' || c == '#') {
          const bool at_slash = c == '/' || (url.special && c == '\\');
          if (is_double_dot_segment(buffer)) {
            shorten_path(url);
            if (!at_slash) {
              append_segment(url, "");
            }
          } else if (is_single_dot_segment(buffer)) {
            if (!at_slash) {
              append_segment(url, "");
            }
          } else {
            if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            append_segment(url, buffer);
          }
          buffer.clear();
          if (c == '?') {
            url.query.emplace();
            state = State::Query;
          } else if (c == '#') {
            url.fragment.emplace();
            state = State::Fragment;
          }
        } else {
          const bool special = url.special;
          encode_run(buffer, EncodeSet::Path, [special](char ch) {
            return ch == '/' || ch == '?' || ch == '#' || (special && ch == '\\');
          });
        }
        break;

      // URL Standard #cannot-be-a-base-url-path-state
      case State::OpaquePath:
        if (c == '?') {
          url.query.emplace();
          state = State::Query;
        } else if (c == '#') {
          url.fragment.emplace();
          state = State::Fragment;
        } else if (c == ' ' && (remaining().starts_with('?') || remaining().starts_with('#'))) {
          // A space right before the query or fragment is encoded, so that it stays when the
          // serialization is read again.
          url.path += "%20";
        } else if (c != kEof) {
          encode_run(url.path, EncodeSet::C0Control,
                     [](char ch) { return ch == '?' || ch == '#' || ch == ' '; });
        }
        break;

      // URL Standard #query-state
      case State::Query:
        if (c == '#') {
          url.fragment.emplace();
          state = State::Fragment;
        } else if (c != kEof) {
          encode_run(*url.query, url.special ? EncodeSet::SpecialQuery : EncodeSet::Query,
                     [](char ch) { return ch == '#'; });
        }
        break;

      // URL Standard #fragment-state
      case State::Fragment:
        if (c != kEof) {
          encode_run(*url.fragment, EncodeSet::Fragment, [](char) { return false; });
        }
        break;
    }
    if (pointer >= n) {
      break;
    }
    ++pointer;
  }
  return success();
}

Result<Url> serialize(const UrlRecord& record) {
  if (UrlBuilder::serialized_size_bound(record) > kMaxSerializedSize) {
    return fail("invalid URL: too long");
  }
  return UrlBuilder::build(record);
}

// Whether the state machine's first steps would leave `tail` (after an ASCII start) unchanged.
bool is_prepared(std::string_view tail) {
  return tail.find_first_of("\t\n\r") == std::string_view::npos && is_valid_utf8(tail);
}

}  // namespace

Result<Url> parse_with_state_machine(std::string_view input, const Url* base) {
  std::string storage;
  UrlRecord record;
  FW_CHECK(run_state_machine(prepare_input(input, storage), base, record));
  return serialize(record);
}

Result<Url> finish_with_state_machine(std::string_view input, const PlainStop& stop) {
  UrlRecord record;
  record.scheme = lower_ascii(input.substr(0, stop.scheme_end));
  record.special = is_special_scheme(record.scheme);
  std::string host(input.substr(stop.host_start, stop.host_end - stop.host_start));
  if (stop.host_kind == HostKind::Domain) {
    host = lower_ascii(host);
  }
  record.host = ParsedHost{stop.host_kind, std::move(host)};
  if (stop.port >= 0) {
    record.port = static_cast<std::uint16_t>(stop.port);
  }
  // The base only matters before the authority is read.
  FW_CHECK(run_state_machine(input, nullptr, record, State::PathStart,
                             static_cast<std::ptrdiff_t>(stop.tail_at)));
  return serialize(record);
}

// URL Standard #concept-url-parser (no blob URL entry: nothing here resolves blobs)
Result<Url> Url::parse(std::string_view input, const Url* base) {
  PlainStop stop;
  if (std::optional<Url> plain = parse_plain_url(input, &stop)) {
    return std::move(*plain);
  }
  // When the fast path gave up late, the state machine takes over where it stopped.
  if (stop.tail_at != 0 && is_prepared(input.substr(stop.tail_at))) {
    return finish_with_state_machine(input, stop);
  }
  return parse_with_state_machine(input, base);
}

}  // namespace fw::url
