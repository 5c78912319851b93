#include "framework/urlpattern/regex_matcher.h"

// GCC 12 reports uninitialised members inside libstdc++'s regex compiler under the sanitizers;
// the code there is not ours and is correct.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

namespace fw::urlpattern {

struct RegexMatcher::Compiled {
  std::regex regex;
};

Result<RegexMatcher> RegexMatcher::compile(const std::string& regexp, bool ignore_case) {
  auto flags = std::regex::ECMAScript | std::regex::optimize;
  if (ignore_case)
    flags |= std::regex::icase;
  RegexMatcher matcher;
  try {
    matcher.compiled_ = std::make_shared<const Compiled>(Compiled{std::regex(regexp, flags)});
  } catch (const std::regex_error&) {
    return fail("invalid URL pattern: unsupported regular expression `" + regexp + "`");
  }
  return matcher;
}

std::optional<RegexMatcher::Groups> RegexMatcher::match(std::string_view input) const {
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(input.begin(), input.end(), m, compiled_->regex))
    return std::nullopt;
  Groups groups;
  for (std::size_t i = 1; i < m.size(); ++i) {
    groups.push_back(m[i].matched ? std::optional<std::string>(m[i].str()) : std::nullopt);
  }
  return groups;
}

}  // namespace fw::urlpattern
