#pragma once

#include <string_view>

#include "framework/base/result.h"
#include "native/release-update/manifest.h"

namespace tolvan {

// Reads a release manifest from a response body holding exactly one JSON value (surrounding
// whitespace allowed, no byte-order mark). Each record may be written as an object or as an
// array of its fields in order; unknown object members are skipped, a repeated field fails, and a
// repeated platform key keeps the later platform. Checks structure and types only. The error
// message ends with the line and column where reading stopped.
fw::Result<Manifest> parse_manifest_bytes(std::string_view body);

}  // namespace tolvan
