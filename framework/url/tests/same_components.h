#pragma once

#include "framework/url/url.h"

namespace fw::url {

// Whether two parses agree on every component, not only on the serialization.
inline bool same_components(const Url& a, const Url& b) {
  return a.href() == b.href() && a.scheme() == b.scheme() && a.username() == b.username() &&
         a.password() == b.password() && a.host_kind() == b.host_kind() &&
         a.hostname() == b.hostname() && a.port() == b.port() && a.path() == b.path() &&
         a.query() == b.query() && a.fragment() == b.fragment() &&
         a.has_opaque_path() == b.has_opaque_path();
}

}  // namespace fw::url
