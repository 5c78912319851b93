/*
 * Recognizes the special schemes and gives each scheme's default port, or none when the scheme has
 * no default.
 */
#include "framework/url/scheme.h"

#include <algorithm>

#include "framework/url/url.h"

namespace fw::url {

bool is_special_scheme(std::string_view scheme) {
  return std::ranges::find(special_schemes, scheme) != special_schemes.end();
}

// URL Standard #default-port
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  // Matching is exact and case-sensitive, so "HTTPS" gets no port and callers must pass the
  // lower-cased scheme.
  if (scheme == "http" || scheme == "ws") {
    return 80;
  }
  if (scheme == "https" || scheme == "wss") {
    return 443;
  }
  if (scheme == "ftp") {
    return 21;
  }
  return std::nullopt;
}

}  // namespace fw::url
