#pragma once

#include <compare>

#include "framework/semver/semver.h"

namespace tolvan {

// Which of two releases is newer: Semantic Versioning precedence, then, where that finds them
// equal, their build metadata as the last tie-break, although Semantic Versioning ignores it. A
// version with build metadata orders after the same version without it, and build identifiers
// compare as pre-release identifiers do (numeric ones of any length and with leading zeros, more
// leading zeros greater).
std::strong_ordering release_order(const fw::semver::Version& a, const fw::semver::Version& b);

}  // namespace tolvan
