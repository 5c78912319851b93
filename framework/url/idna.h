#pragma once

#include <string>
#include <string_view>

#include "framework/base/result.h"

namespace fw::url {

// Domain to ASCII as the URL Standard asks for it, not strict. `domain` is UTF-8. A domain that
// is all ASCII is only lower-cased ("xn--" labels included) and never reaches ICU; any other goes
// through UTS #46 ToASCII (non-transitional, bidi and joiner checks on, hyphen, DNS length and
// STD3 checks off), and a Punycode label there may not decode to another "xn--" label. Either
// way the result must hold no forbidden domain code point.
Result<std::string> domain_to_ascii(std::string_view domain);

}  // namespace fw::url
