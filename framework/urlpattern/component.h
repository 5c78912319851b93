#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"
#include "framework/urlpattern/part.h"
#include "framework/urlpattern/part_matcher.h"
#include "framework/urlpattern/regex_matcher.h"

namespace fw::urlpattern {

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

  using Groups = std::vector<std::optional<std::string>>;  // one per group name, in order
  // The groups of a whole-input match, or nothing when `input` does not match.
  std::optional<Groups> exec(std::string_view input) const;
  bool test(std::string_view input) const;

 private:
  // How the input is compared: the common shapes without a regular expression.
  enum class Kind {
    Anything,  // "*": one group holding the whole input
    Exact,     // fixed text only
    Prefix,    // fixed text, then "*" as the last part: one group holding the rest
    Parts,     // wildcards, groups and modifiers, by PartMatcher
    Regex,     // the pattern holds a regular-expression group: std::regex
  };

  Kind kind_ = Kind::Exact;
  std::string pattern_;
  std::string regexp_;
  std::vector<std::string> names_;
  bool has_regexp_groups_ = false;
  bool ignore_case_ = false;
  std::string exact_;  // Exact: the text; Prefix: what precedes the wildcard
  std::shared_ptr<const PartMatcher> parts_;
  std::optional<RegexMatcher> regex_;
};

// Whether a compiled protocol component accepts one of the special schemes.
bool matches_special_scheme(const Component& protocol);

}  // namespace fw::urlpattern
