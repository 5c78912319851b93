/*
 * Compiles one URL pattern component and matches text against it. compile parses the pattern into
 * parts, then generates the regular expression text, the group names and the canonical pattern
 * string. It then picks a matcher: the regex engine when any part is a custom regexp group,
 * otherwise a direct matcher if one can be built, otherwise a search over the parts. exec makes
 * one capture per group name, runs the match and turns the captures into owned strings.
 */
#include "framework/urlpattern/component.h"

#include <algorithm>

#include "framework/url/scheme.h"
#include "framework/urlpattern/generate.h"
#include "framework/urlpattern/pattern_parser.h"

namespace fw::urlpattern {

// URL Pattern Standard #compile-a-component
Result<Component> Component::compile(std::string_view input, Encoder encode,
                                     const Options& options) {
  FW_TRY(PartList parts, parse_pattern_string(input, options, encode));
  RegexpAndNames generated = generate_regexp(parts, options);
  Component c;
  c.pattern_ = generate_pattern_string(parts, options);
  c.regexp_ = std::move(generated.regexp);
  c.names_ = std::move(generated.names);
  c.has_regexp_groups_ = std::any_of(
      parts.begin(), parts.end(), [](const Part& part) { return part.type == PartType::Regexp; });
  if (c.has_regexp_groups_) {
    FW_TRY(c.regex_, RegexMatcher::compile(c.regexp_, options.ignore_case));
    c.kind_ = Kind::Regex;
  } else if ((c.direct_ = DirectMatcher::compile(parts, options))) {
    c.kind_ = Kind::Direct;
  } else {
    c.kind_ = Kind::Search;
    // The part matcher is held through a shared_ptr to const, so copies of the Component share one
    // matcher.
    c.parts_ = std::make_shared<const PartMatcher>(parts, options);
  }
  return c;
}

bool Component::search(std::string_view input, std::span<Capture> captures) const {
  // A Regex component matches through its compiled regex; otherwise the part matcher does the
  // work.
  return kind_ == Kind::Regex ? regex_->match(input, captures) : parts_->match(input, captures);
}

// URL Pattern Standard #create-a-component-match-result
std::optional<Groups> Component::exec(std::string_view input) const {
  // Each Capture starts unset, so a group that takes no part in the match becomes nullopt in the
  // result.
  std::vector<Capture> captures(names_.size());
  if (!match(input, captures))
    return std::nullopt;
  return groups_of(input, captures);
}

// URL Pattern Standard #protocol-component-matches-a-special-scheme
bool matches_special_scheme(const Component& protocol) {
  // The protocol component matches a special scheme when its test accepts at least one of them.
  return std::any_of(url::special_schemes.begin(), url::special_schemes.end(),
                     [&](std::string_view scheme) { return protocol.test(scheme); });
}

}  // namespace fw::urlpattern
