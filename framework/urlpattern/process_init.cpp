/*
 * Fills in a URL pattern dictionary from its optional base URL, then checks and canonicalises the
 * components the dictionary itself gives. process_init parses the base URL first and copies each
 * component that neither the dictionary nor an earlier component names. It then processes the
 * given components from protocol to hash, in that order, so the port and pathname steps can read
 * the protocol already settled. With InitType::Pattern, values stay pattern strings and base
 * values are escaped. With InitType::Url, every component starts as an empty string and given
 * components go through their canonicaliser.
 */
#include "framework/urlpattern/process_init.h"

#include "framework/url/scheme.h"
#include "framework/url/url.h"
#include "framework/urlpattern/canonicalize.h"
#include "framework/urlpattern/generate.h"

namespace fw::urlpattern {
namespace {

// URL Pattern Standard #process-a-base-url-string
std::string base_url_string(std::string_view value, InitType type) {
  // Escaping makes base URL text count as fixed text, so a `*` or `:` taken from a URL is not read
  // as pattern syntax.
  return type == InitType::Pattern ? escape_pattern_string(value) : std::string(value);
}

// URL Pattern Standard #is-an-absolute-pathname
bool is_absolute_pathname(std::string_view input, InitType type) {
  // An empty path name is never absolute, so it is joined onto the base URL's directory.
  if (input.empty())
    return false;
  if (input[0] == '/')
    return true;
  // A URL path is absolute only with a leading '/'. In a pattern, an escaped slash `\/` or a group
  // opening `{/` also starts the path, e.g. "{/}x".
  if (type == InitType::Url || input.size() < 2)
    return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

std::string strip_leading(std::string_view value, char c) {
  if (!value.empty() && value.front() == c)
    value.remove_prefix(1);
  return std::string(value);
}

// The process-...-for-init algorithms, as
// What the algorithms that process one component for an init share, e.g.
// URL Pattern Standard #process-protocol-for-init
Result<std::string> process_component(std::string value, InitType type,
                                      Result<std::string> (*canonicalize)(std::string_view)) {
  // Pattern strings are returned as given; they are compiled later, not canonicalised here.
  if (type == InitType::Pattern)
    return value;
  return canonicalize(value);
}

}  // namespace

// URL Pattern Standard #process-a-urlpatterninit
Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type) {
  UrlPatternInit result;
  // Components the dictionary and base leave unset then come out as "" rather than absent.
  if (type == InitType::Url) {
    result.protocol = result.username = result.password = result.hostname = result.port =
        result.pathname = result.search = result.hash = "";
  }
  std::optional<url::Url> base;
  if (init.base_url) {
    auto parsed = url::Url::parse(*init.base_url);
    // A base URL that does not parse fails the whole dictionary; no component is processed.
    if (!parsed)
      return fail("invalid URL pattern: invalid base URL `" + *init.base_url + "`");
    base = std::move(parsed).value();
    // Each component comes from the base unless the dictionary names it or an earlier one.
    const bool has_protocol = init.protocol.has_value();
    // Each flag is true if the dictionary gives that component or any earlier one. Example: a
    // dictionary with only pathname takes protocol, hostname and port from the base, but not
    // search or hash.
    const bool up_to_hostname = has_protocol || init.hostname;
    const bool up_to_port = up_to_hostname || init.port;
    const bool up_to_pathname = up_to_port || init.pathname;
    const bool up_to_search = up_to_pathname || init.search;
    const bool up_to_hash = up_to_search || init.hash;
    if (!has_protocol)
      result.protocol = base_url_string(base->scheme(), type);
    // Username and password come from the base only for a Url init, and only when protocol,
    // hostname and port are all unset. Password is also skipped when the dictionary gives a
    // username.
    if (type != InitType::Pattern && !up_to_port && !init.username) {
      result.username = base_url_string(base->username(), type);
    }
    if (type != InitType::Pattern && !up_to_port && !init.username && !init.password) {
      result.password = base_url_string(base->password(), type);
    }
    if (!up_to_hostname)
      result.hostname = base_url_string(base->hostname(), type);
    // A base URL without an explicit port gives "", not a number.
    if (!up_to_port)
      result.port = base->port() ? std::to_string(*base->port()) : "";
    if (!up_to_pathname)
      result.pathname = base_url_string(base->path(), type);
    if (!up_to_search)
      result.search = base_url_string(base->query().value_or(""), type);
    if (!up_to_hash)
      result.hash = base_url_string(base->fragment().value_or(""), type);
  }
  if (init.protocol) {
    std::string protocol = *init.protocol;
    // Drops one trailing ':', so "https:" and "https" both become "https".
    if (!protocol.empty() && protocol.back() == ':')
      protocol.pop_back();
    FW_TRY(result.protocol, process_component(std::move(protocol), type, canonicalize_protocol));
  }
  if (init.username) {
    FW_TRY(result.username, process_component(*init.username, type, canonicalize_username));
  }
  if (init.password) {
    FW_TRY(result.password, process_component(*init.password, type, canonicalize_password));
  }
  if (init.hostname) {
    FW_TRY(result.hostname, process_component(*init.hostname, type, canonicalize_hostname));
  }
  // Port comes after protocol, so its canonicaliser sees the protocol already settled, whether it
  // came from the dictionary or from the base.
  if (init.port) {
    if (type == InitType::Pattern) {
      result.port = *init.port;
    } else {
      FW_TRY(result.port, canonicalize_port(*init.port, result.protocol));
    }
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative path name continues the base URL's directory.
    if (base && !base->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
      const std::string base_path = base_url_string(base->path(), type);
      const std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos)
        pathname = base_path.substr(0, slash + 1) + pathname;
    }
    if (type == InitType::Pattern) {
      result.pathname = std::move(pathname);
    } else if (const std::string& protocol = result.protocol.value_or("");
               protocol.empty() || url::is_special_scheme(protocol)) {
      // An empty or special protocol, e.g. "https", takes the hierarchical path canonicaliser; any
      // other protocol, e.g. "mailto", takes the opaque one.
      FW_TRY(result.pathname, canonicalize_pathname(pathname));
    } else {
      FW_TRY(result.pathname, canonicalize_opaque_pathname(pathname));
    }
  }
  if (init.search) {
    // The leading '?' and '#' are removed before processing, so "?q=1" and "q=1" give the same
    // search.
    FW_TRY(result.search,
           process_component(strip_leading(*init.search, '?'), type, canonicalize_search));
  }
  if (init.hash) {
    FW_TRY(result.hash, process_component(strip_leading(*init.hash, '#'), type, canonicalize_hash));
  }
  return result;
}

}  // namespace fw::urlpattern
