#include <string>

#include "framework/url/ascii.h"
#include "framework/url/dot_segments.h"
#include "framework/url/parser.h"
#include "framework/url/percent_encoding.h"
#include "framework/url/url_record.h"

namespace fw::url {
namespace {

bool is_lower_domain_char(char c) {
  return (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-';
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

}  // namespace

std::optional<Url> parse_plain_http_url(std::string_view input) {
  std::size_t scheme_end = 0;
  std::uint16_t default_port = 0;
  if (input.starts_with("https://")) {
    scheme_end = 5;
    default_port = 443;
  } else if (input.starts_with("http://")) {
    scheme_end = 4;
    default_port = 80;
  } else {
    return std::nullopt;
  }
  if (input.size() > kMaxSerializedSize / 2) {
    return std::nullopt;
  }
  const std::size_t n = input.size();

  // Host: ASCII letters, digits, "-" and "."; no "xn--" label, and not ending in a number.
  const std::size_t host_start = scheme_end + 3;
  std::size_t i = host_start;
  std::size_t label_start = i;
  const auto punycode_label = [&](std::size_t end) {
    return end - label_start >= 4 && ascii_iequals(input.substr(label_start, 4), "xn--");
  };
  for (; i < n; ++i) {
    const char c = input[i];
    if (c == '.') {
      if (punycode_label(i)) {
        return std::nullopt;
      }
      label_start = i + 1;
    } else if (!is_lower_domain_char(ascii_lower(c))) {
      break;
    }
  }
  const std::size_t host_end = i;
  if (host_end == host_start || punycode_label(host_end)) {
    return std::nullopt;
  }
  std::string_view last_label = input.substr(host_start, host_end - host_start);
  if (last_label.ends_with('.')) {
    last_label.remove_suffix(1);
  }
  last_label.remove_prefix(last_label.rfind('.') + 1);  // npos + 1 is 0
  if (!last_label.empty() && is_ascii_digit(last_label.front())) {
    return std::nullopt;
  }

  std::optional<std::uint16_t> port;
  if (i < n && input[i] == ':') {
    const std::size_t digits_start = ++i;
    std::uint32_t value = 0;
    for (; i < n && is_ascii_digit(input[i]); ++i) {
      value = value * 10 + static_cast<std::uint32_t>(input[i] - '0');
      if (value > 65535) {
        return std::nullopt;
      }
    }
    if (i == digits_start) {
      return std::nullopt;
    }
    if (value != default_port) {
      port = static_cast<std::uint16_t>(value);
    }
  }

  const std::size_t path_start = i;
  for (; i < n && input[i] != '?' && input[i] != '#'; ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (in_encode_set(c, EncodeSet::Path) || c == '\\' || c == ' ') {
      return std::nullopt;
    }
  }
  const std::size_t path_end = i;
  const std::string_view path = input.substr(path_start, path_end - path_start);
  if ((!path.empty() && path.front() != '/') || has_dot_segment(path)) {
    return std::nullopt;
  }
  std::optional<std::size_t> query_at;
  if (i < n && input[i] == '?') {
    query_at = i;
    for (++i; i < n && input[i] != '#'; ++i) {
      if (in_encode_set(static_cast<unsigned char>(input[i]), EncodeSet::SpecialQuery)) {
        return std::nullopt;
      }
    }
  }
  std::optional<std::size_t> fragment_at;
  if (i < n) {
    fragment_at = i;  // the "#"
    for (++i; i < n; ++i) {
      if (in_encode_set(static_cast<unsigned char>(input[i]), EncodeSet::Fragment)) {
        return std::nullopt;
      }
    }
  }

  std::string href;
  href.reserve(n + 1);
  href.append(input.substr(0, host_start));
  for (char c : input.substr(host_start, host_end - host_start)) {
    href += ascii_lower(c);
  }
  UrlLayout layout;
  layout.scheme_end = static_cast<std::uint32_t>(scheme_end);
  layout.username_end = layout.host_start = static_cast<std::uint32_t>(host_start);
  layout.host_end = static_cast<std::uint32_t>(host_end);
  layout.host_kind = HostKind::Domain;
  layout.port = port;
  if (port) {
    href += ':';
    href += std::to_string(*port);
  }
  layout.path_start = static_cast<std::uint32_t>(href.size());
  href += path.empty() ? std::string_view("/") : path;
  // Query and fragment are copied unchanged, so they move by as much as the text before them.
  const auto moved = [&](std::size_t at) {
    return static_cast<std::uint32_t>(at - path_end + href.size());
  };
  if (query_at) {
    layout.query_start = moved(*query_at);
  }
  if (fragment_at) {
    layout.fragment_start = moved(*fragment_at);
  }
  href.append(input.substr(path_end));
  return UrlBuilder::assemble(std::move(href), layout);
}

}  // namespace fw::url
