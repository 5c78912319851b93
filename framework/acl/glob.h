#pragma once

#include <string_view>

#include "framework/base/result.h"

namespace fw::acl {

// Shell-style globs over one label: "*" matches any run of code points, "?" one code point,
// "[...]" one code point of a class ("[!...]" or "[^...]" negates it, "a-z" is a range) and
// "\" makes the next code point literal. Nothing else is special.

// Fails on an unclosed class, a trailing "\" or text that is not UTF-8.
Result<void> check_glob(std::string_view pattern);

// Whether `label` matches the whole of `pattern`; a malformed pattern matches nothing, nor does a
// label that is not UTF-8.
bool glob_matches(std::string_view pattern, std::string_view label);

}  // namespace fw::acl
