#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"
#include "framework/urlpattern/capture.h"
#include "framework/urlpattern/direct_matcher.h"
#include "framework/urlpattern/part.h"
#include "framework/urlpattern/part_matcher.h"
#include "framework/urlpattern/regex_matcher.h"

namespace fw::urlpattern {

// URL Pattern Standard #component
// One compiled component of a URL pattern (protocol, host name, path name, ...). Immutable;
// copies share the compiled matcher.
class Component {
 public:
  static Result<Component> compile(std::string_view input, Encoder encode, const Options& options);

  // The normalised pattern string.
  const std::string& pattern() const { return pattern_; }
  // The generated ECMAScript regular expression, anchored.
  const std::string& regexp() const { return regexp_; }
  const std::vector<std::string>& group_names() const { return names_; }
  bool has_regexp_groups() const { return has_regexp_groups_; }

  // Whether the whole input matches, writing the groups by position into `captures` (empty, or
  // one per group name). Allocates nothing for patterns without regular-expression groups.
  bool match(std::string_view input, std::span<Capture> captures) const {
    return kind_ == Kind::Direct ? direct_->match(input, captures) : search(input, captures);
  }
  // The groups of a whole-input match, or nothing when `input` does not match.
  std::optional<Groups> exec(std::string_view input) const;
  bool test(std::string_view input) const { return match(input, {}); }

 private:
  // How the input is compared.
  enum class Kind {
    Direct,  // each group has one place to end: DirectMatcher
    Search,  // other wildcards, groups and modifiers: PartMatcher
    Regex,   // the pattern holds a regular-expression group: PCRE2
  };

  bool search(std::string_view input, std::span<Capture> captures) const;

  Kind kind_ = Kind::Direct;
  std::string pattern_;
  std::string regexp_;
  std::vector<std::string> names_;
  bool has_regexp_groups_ = false;
  std::optional<DirectMatcher> direct_;
  std::shared_ptr<const PartMatcher> parts_;
  std::optional<RegexMatcher> regex_;
};

// URL Pattern Standard #protocol-component-matches-a-special-scheme
// Whether a compiled protocol component accepts one of the special schemes.
bool matches_special_scheme(const Component& protocol);

}  // namespace fw::urlpattern
