#pragma once

#include <string_view>

#include "framework/base/result.h"
#include "framework/urlpattern/init.h"

namespace fw::urlpattern {

// URL Pattern Standard #parse-a-constructor-string
// Splits a pattern written as one string ("https://*.example.com/:path*") into its components'
// pattern strings. Components the string does not reach stay absent.
Result<UrlPatternInit> parse_constructor_string(std::string_view input);

}  // namespace fw::urlpattern
