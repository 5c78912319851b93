#pragma once

#include <string>
#include <string_view>

#include "framework/base/result.h"

namespace fw::urlpattern {

// Rewrites a regular expression in the ECMAScript syntax that URL patterns use (Unicode sets
// mode, no flags) into a PCRE2 pattern that matches the same strings, to be compiled with UTF,
// DOLLAR_ENDONLY and MATCH_UNSET_BACKREF. Fails on what ECMAScript rejects, and on the few
// constructs PCRE2 cannot express (nested classes, class set operations, `\q{}`, `\S` inside a
// class), so that an unsupported expression is refused rather than matched differently.
Result<std::string> ecmascript_to_pcre2(std::string_view regexp);

}  // namespace fw::urlpattern
