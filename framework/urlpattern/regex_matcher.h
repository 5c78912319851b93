#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"

namespace fw::urlpattern {

// A whole-input matcher for a generated regular expression with regular-expression groups, on
// std::regex (ECMAScript). Immutable; copies share the compiled expression.
class RegexMatcher {
 public:
  static Result<RegexMatcher> compile(const std::string& regexp, bool ignore_case);

  using Groups = std::vector<std::optional<std::string>>;
  std::optional<Groups> match(std::string_view input) const;

 private:
  struct Compiled;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace fw::urlpattern
