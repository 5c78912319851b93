#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/urlpattern/part.h"

namespace fw::urlpattern {

// URL Pattern Standard #full-wildcard-regexp-value
inline constexpr std::string_view full_wildcard_regexp = ".*";

// "[^<delimiter>]+?": one segment, at least one code point.
std::string segment_wildcard_regexp(const Options& options);

// Backslash before every regular-expression syntax character.
std::string escape_regexp_string(std::string_view input);
// Backslash before every pattern syntax character.
std::string escape_pattern_string(std::string_view input);

std::string_view modifier_text(Modifier modifier);

struct RegexpAndNames {
  std::string regexp;              // ECMAScript syntax, anchored with "^" and "$"
  std::vector<std::string> names;  // group names, in the order of their capture groups
};

RegexpAndNames generate_regexp(const PartList& parts, const Options& options);

// The normalised pattern string that parses back to the same parts.
std::string generate_pattern_string(const PartList& parts, const Options& options);

}  // namespace fw::urlpattern
