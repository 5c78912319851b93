/*
 * Orders releases by semver precedence, then breaks ties by build identifiers, which precedence
 * leaves out, so builds of the same version are ordered too.
 */
#include "native/release-update/release_order.h"

namespace tolvan {

std::strong_ordering release_order(const fw::semver::Version& a, const fw::semver::Version& b) {
  if (auto by_precedence = fw::semver::precedence(a, b); by_precedence != 0) {
    return by_precedence < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return fw::semver::compare_identifiers(a.build, b.build);
}

}  // namespace tolvan
