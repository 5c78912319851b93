/*
 * Reads each part of a parsed URL straight out of its one serialization, href_, by the boundary
 * offsets stored beside it, with kAbsent meaning that no "?" or "#" delimiter exists. The
 * accessors return string_views into href_, so the views live only as long as the Url. host,
 * search, hash and origin build new text from those views.
 */
#include "framework/url/url.h"

#include "framework/url/scheme.h"

namespace fw::url {

std::string_view Url::href() const {
  return href_;
}

std::string_view Url::scheme() const {
  return std::string_view(href_).substr(0, scheme_end_);
}

bool Url::is_special() const {
  return is_special_scheme(scheme());
}

std::string_view Url::username() const {
  if (!has_host()) {
    return {};
  }
  // With no credentials, username_end_ equals this start, so the view is empty.
  const std::uint32_t start = scheme_end_ + 3;  // after "://"
  return std::string_view(href_).substr(start, username_end_ - start);
}

std::string_view Url::password() const {
  // Between the ":" after the user name and the "@" before the host, when there is one.
  if (!has_host() || host_start_ <= username_end_ + 1) {
    return {};
  }
  return std::string_view(href_).substr(username_end_ + 1, host_start_ - username_end_ - 2);
}

bool Url::has_host() const {
  return host_kind_.has_value();
}

std::optional<HostKind> Url::host_kind() const {
  return host_kind_;
}

std::string_view Url::hostname() const {
  // Without a host, host_start_ and host_end_ are equal, so the view is empty.
  return std::string_view(href_).substr(host_start_, host_end_ - host_start_);
}

// URL Standard #dom-url-host
std::string Url::host() const {
  std::string out(hostname());
  if (port_) {
    out += ':';
    out += std::to_string(*port_);
  }
  return out;
}

std::optional<std::uint16_t> Url::port() const {
  return port_;
}

std::optional<std::uint16_t> Url::port_or_default() const {
  // An explicit port is returned even when it equals the scheme's default; only an absent port
  // falls back to default_port.
  return port_ ? port_ : default_port(scheme());
}

bool Url::has_opaque_path() const {
  return opaque_path_;
}

std::uint32_t Url::path_end() const {
  // The path ends at the query's "?" when there is one, because the query comes before the
  // fragment in the serialization.
  if (query_start_ != kAbsent) {
    return query_start_;
  }
  if (fragment_start_ != kAbsent) {
    return fragment_start_;
  }
  return static_cast<std::uint32_t>(href_.size());
}

std::string_view Url::path() const {
  return std::string_view(href_).substr(path_start_, path_end() - path_start_);
}

std::optional<std::string_view> Url::query() const {
  if (query_start_ == kAbsent) {
    return std::nullopt;
  }
  const std::uint32_t end =
      fragment_start_ != kAbsent ? fragment_start_ : static_cast<std::uint32_t>(href_.size());
  return std::string_view(href_).substr(query_start_ + 1, end - query_start_ - 1);
}

std::optional<std::string_view> Url::fragment() const {
  if (fragment_start_ == kAbsent) {
    return std::nullopt;
  }
  return std::string_view(href_).substr(fragment_start_ + 1);
}

namespace {

// "" for an absent or empty component, else the component after its delimiter.
std::string with_delimiter(char delimiter, std::optional<std::string_view> component) {
  std::string out;
  // A present but empty component gives "", the same as an absent one, so a URL ending in "?" has
  // search() == "".
  if (component && !component->empty()) {
    out.reserve(component->size() + 1);
    out += delimiter;
    out += *component;
  }
  return out;
}

}  // namespace

// URL Standard #dom-url-search and URL Standard #dom-url-hash
std::string Url::search() const {
  return with_delimiter('?', query());
}

std::string Url::hash() const {
  return with_delimiter('#', fragment());
}

// URL Standard #concept-url-origin and
// HTML Standard #ascii-serialisation-of-an-origin
std::string Url::origin() const {
  const std::string_view s = scheme();
  if (s == "blob") {
    // A blob URL carries the origin of the http(s) URL in its path.
    const Result<Url> inner = parse(path());
    // Only an inner http or https URL passes on its origin. Any other inner scheme, or a path that
    // fails to parse, gives the blob URL an opaque origin.
    if (inner.ok() && (inner->scheme() == "http" || inner->scheme() == "https")) {
      return inner->origin();
    }
    return "null";
  }
  // Non-special schemes and file URLs have opaque origins, serialized as "null".
  if (!is_special() || s == "file") {
    return "null";
  }
  std::string out(s);
  out += "://";
  // host() adds ":port" only when port_ is set, so the origin carries exactly the explicit port.
  out += host();
  return out;
}

}  // namespace fw::url
