#pragma once

#include "framework/base/result.h"
#include "framework/urlpattern/init.h"

namespace fw::urlpattern {

// Pattern: the components are pattern strings, taken as they are (values from the base URL are
// escaped). Url: the components are URL parts, canonicalised, and absent ones are empty.
enum class InitType { Pattern, Url };

// Completes a dictionary from its base URL and canonicalises it for its type.
Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type);

}  // namespace fw::urlpattern
