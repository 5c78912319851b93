#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"

namespace fw::urlpattern {

// A whole-input matcher for a generated regular expression that holds regular-expression
// groups, on PCRE2 with a bound on the work of one match. Immutable and safe to share between
// threads; copies share the compiled expression.
class RegexMatcher {
 public:
  // `regexp` is ECMAScript syntax, anchored at both ends.
  static Result<RegexMatcher> compile(const std::string& regexp, bool ignore_case);

  using Groups = std::vector<std::optional<std::string>>;
  // The capture groups of a match, or nothing when `input` does not match, and also when the
  // match needs more work than the bound allows: such an input is refused.
  std::optional<Groups> match(std::string_view input) const;

 private:
  struct Compiled;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace fw::urlpattern
