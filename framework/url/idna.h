#pragma once

#include <string>
#include <string_view>

#include "framework/base/result.h"

namespace fw::url {

// Domain to ASCII with the URL Standard's settings of UTS #46 ToASCII (non-transitional, no
// hyphen or DNS length checks, no STD3 rules, bidi and joiner checks on). `domain` is UTF-8.
// ASCII input without "xn--" labels is lower-cased and not handed to libidn2.
Result<std::string> domain_to_ascii(std::string_view domain);

}  // namespace fw::url
