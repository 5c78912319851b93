#pragma once

#include <string_view>

#include "framework/base/result.h"
#include "framework/urlpattern/part.h"

namespace fw::urlpattern {

// URL Pattern Standard #parse-a-pattern-string
// Parses one component's pattern string into parts; fixed text goes through `encode`.
Result<PartList> parse_pattern_string(std::string_view input, const Options& options,
                                      Encoder encode);

}  // namespace fw::urlpattern
