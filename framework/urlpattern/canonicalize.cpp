#include "framework/urlpattern/canonicalize.h"

#include <algorithm>
#include <charconv>

#include "framework/url/url.h"

// The URL type offers no setters, so each canonicaliser runs the whole parser over a small dummy
// URL built around the value, arranged so that the parser reads the value exactly as the setter's
// state override would: characters that would end the component early are escaped first, and a
// sentinel keeps trailing spaces from being trimmed.
namespace fw::urlpattern {
namespace {

constexpr std::string_view kDummyOrigin = "https://dummy.invalid";

std::string without_tab_or_newline(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c != '\t' && c != '\n' && c != '\r')
      out.push_back(c);
  }
  return out;
}

std::string replace_all(std::string_view value, char c, std::string_view with) {
  std::string out;
  out.reserve(value.size());
  for (char v : value) {
    if (v == c) {
      out += with;
    } else {
      out.push_back(v);
    }
  }
  return out;
}

Result<url::Url> parse_dummy(std::string text, std::string_view what) {
  auto url = url::Url::parse(text);
  if (!url)
    return fail("invalid URL pattern: invalid " + std::string(what));
  return url;
}

// The userinfo percent-encode set of the URL Standard.
bool in_userinfo_set(unsigned char c) {
  if (c <= 0x1F || c >= 0x7F)
    return true;
  return std::string_view(" \"#<>?`{}/:;=@[\\]^|").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

std::string percent_encode_userinfo(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (in_userinfo_set(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

bool is_ascii_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// URL Pattern Standard #canonicalize-a-protocol
Result<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty())
    return std::string();
  FW_TRY(url::Url parsed, parse_dummy(std::string(value) + "://dummy.test", "protocol"));
  return std::string(parsed.scheme());
}

// URL Pattern Standard #canonicalize-a-username
Result<std::string> canonicalize_username(std::string_view value) {
  return percent_encode_userinfo(value);
}

// URL Pattern Standard #canonicalize-a-password
Result<std::string> canonicalize_password(std::string_view value) {
  return percent_encode_userinfo(value);
}

// URL Pattern Standard #canonicalize-a-hostname
Result<std::string> canonicalize_hostname(std::string_view value) {
  if (value.empty())
    return std::string();
  // The host ends at the first path, query or fragment delimiter; a port or credentials have no
  // place in it.
  const std::string text = without_tab_or_newline(value);
  const std::string host = text.substr(0, text.find_first_of("/?#\\"));
  bool in_brackets = false;
  for (char c : host) {
    if (c == '[')
      in_brackets = true;
    if (c == ']')
      in_brackets = false;
    if (c == '@' || (c == ':' && !in_brackets))
      return fail("invalid URL pattern: invalid hostname");
  }
  if (host.empty())
    return fail("invalid URL pattern: invalid hostname");
  FW_TRY(url::Url parsed, parse_dummy("https://" + host + "/", "hostname"));
  return std::string(parsed.hostname());
}

// URL Pattern Standard #canonicalize-an-ipv6-hostname
Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
      return fail("invalid URL pattern: invalid IPv6 hostname");
    }
    out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

// URL Pattern Standard #canonicalize-a-port
Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol) {
  if (value.empty())
    return std::string();
  // Leading digits make the port; whatever follows them is ignored.
  const std::string text = without_tab_or_newline(value);
  const auto digits_end =
      std::find_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
  const std::string_view digits(text.data(), static_cast<std::size_t>(digits_end - text.begin()));
  if (digits.empty())
    return fail("invalid URL pattern: invalid port");
  const std::string_view significant =
      digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
  unsigned port = 0;
  if (significant.size() > 5 ||
      std::from_chars(significant.data(), significant.data() + significant.size(), port).ec !=
          std::errc() ||
      port > 65535) {
    return fail("invalid URL pattern: invalid port");
  }
  if (protocol && url::default_port(*protocol) == port)
    return std::string();
  return std::to_string(port);
}

// Without a protocol: URL Pattern Standard #canonicalize-a-port
Result<std::string> canonicalize_port_pattern(std::string_view value) {
  return canonicalize_port(value, std::nullopt);
}

// URL Pattern Standard #canonicalize-a-pathname
Result<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty())
    return std::string();
  // A relative path gets a "/-" in front for the parse, taken off again after it; "?" and "#"
  // are path characters here.
  const bool leading_slash = value.front() == '/';
  std::string path = leading_slash ? "" : "/-";
  path += replace_all(replace_all(value, '?', "%3F"), '#', "%23");
  FW_TRY(url::Url parsed, parse_dummy(std::string(kDummyOrigin) + path + "?", "pathname"));
  std::string out(parsed.path());
  if (!leading_slash)
    out.erase(0, 2);
  return out;
}

// URL Pattern Standard #canonicalize-an-opaque-pathname
Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty())
    return std::string();
  // "a:-" keeps the path opaque whatever the value starts with; "x" keeps trailing spaces.
  FW_TRY(url::Url parsed, parse_dummy("a:-" + std::string(value) + "x", "pathname"));
  std::string out(parsed.path());
  out.erase(0, 1);
  if (!parsed.query() && !parsed.fragment() && !out.empty())
    out.pop_back();
  return out;
}

// URL Pattern Standard #canonicalize-a-search
Result<std::string> canonicalize_search(std::string_view value) {
  if (value.empty())
    return std::string();
  FW_TRY(url::Url parsed,
         parse_dummy(std::string(kDummyOrigin) + "/?" + replace_all(value, '#', "%23") + "#",
                     "search"));
  return std::string(parsed.query().value_or(""));
}

// URL Pattern Standard #canonicalize-a-hash
Result<std::string> canonicalize_hash(std::string_view value) {
  if (value.empty())
    return std::string();
  FW_TRY(url::Url parsed,
         parse_dummy(std::string(kDummyOrigin) + "/#" + std::string(value) + "x", "hash"));
  std::string out(parsed.fragment().value_or(""));
  if (!out.empty())
    out.pop_back();
  return out;
}

}  // namespace fw::urlpattern
