#pragma once

#include <string_view>
#include <vector>

#include "framework/acl/model.h"
#include "framework/base/result.h"
#include "framework/urlpattern/url_pattern.h"

namespace fw::acl {

// Applies capabilities to a catalogue. Every capability gets one entry per command its
// permissions allow (or deny) and per page context: one for the local pages when it covers them,
// one per remote URL pattern. Fails on a malformed label glob or URL pattern and on a permission
// or set the catalogue does not hold.
Result<ResolvedTable> resolve(const Catalogue& catalogue,
                              const std::vector<Capability>& capabilities);

// A remote page pattern: an absolute URL pattern whose missing or empty search and hash match
// anything.
Result<urlpattern::UrlPattern> parse_remote_pattern(std::string_view text);

}  // namespace fw::acl
