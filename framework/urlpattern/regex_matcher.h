#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "framework/base/result.h"
#include "framework/urlpattern/capture.h"

namespace fw::urlpattern {

// A whole-input matcher for a generated regular expression that holds regular-expression
// groups, on PCRE2 with a bound on the work of one match. Immutable and safe to share between
// threads; copies share the compiled expression.
class RegexMatcher {
 public:
  // `regexp` is ECMAScript syntax, anchored at both ends.
  static Result<RegexMatcher> compile(const std::string& regexp, bool ignore_case);

  // Whether the whole input matches, with the first `captures.size()` capture groups; an input
  // whose match needs more work than the bound allows is refused. The match data lives in
  // storage of the calling thread that is reused from match to match.
  bool match(std::string_view input, std::span<Capture> captures) const;

 private:
  struct Compiled;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace fw::urlpattern
