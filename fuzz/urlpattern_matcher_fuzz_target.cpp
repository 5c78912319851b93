// libFuzzer target for the matchers of component patterns without regular-expression groups.
// The first line of an input is a component pattern, the rest the text to match. For each way a
// component is read (plain, path name, host name; with and without case folding), the groups
// the compiled component gives must be those of its generated regular expression run by PCRE2.
// Kept to ASCII text, few quantifiers and, for repeated wildcard groups (exponential for a
// backtracking matcher), short text: there the two agree by definition and PCRE2 stays within its
// match limit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/urlpattern/component.h"
#include "framework/urlpattern/pattern_parser.h"
#include "framework/urlpattern/regex_matcher.h"
#include "fuzz/fuzz_lines.h"

namespace {

using namespace fw::urlpattern;

constexpr std::size_t kMaxInput = 48;
constexpr std::size_t kMaxInputForRepeatedGroups = 12;
constexpr std::ptrdiff_t kMaxQuantifiers = 6;

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

fw::Result<std::string> as_is(std::string_view text) {
  return std::string(text);
}

bool has_repeated_wildcard(const PartList& parts) {
  return std::any_of(parts.begin(), parts.end(), [](const Part& part) {
    return part.type != PartType::FixedText &&
           (part.modifier == Modifier::ZeroOrMore || part.modifier == Modifier::OneOrMore);
  });
}

void check(std::string_view pattern, std::string_view input, Options options) {
  const auto component = Component::compile(pattern, as_is, options);
  if (!component || component->has_regexp_groups())
    return;
  if (input.size() > kMaxInputForRepeatedGroups &&
      has_repeated_wildcard(*parse_pattern_string(pattern, options, as_is))) {
    return;
  }
  const std::string& regexp = component->regexp();
  if (std::count_if(regexp.begin(), regexp.end(),
                    [](char c) { return c == '*' || c == '+' || c == '?'; }) > kMaxQuantifiers) {
    return;
  }
  const auto regex = RegexMatcher::compile(regexp, options.ignore_case);
  if (!regex)
    std::abort();  // generated from parts alone, so always valid
  std::vector<Capture> captures(component->group_names().size());
  std::optional<Groups> expected;
  if (regex->match(input, captures))
    expected = groups_of(input, captures);
  if (component->exec(input) != expected || component->test(input) != expected.has_value())
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view pattern = take_line(input);
  if (input.size() > kMaxInput || !is_ascii(pattern) || !is_ascii(input))
    return 0;
  for (Options options : {default_options(), pathname_options(), hostname_options()}) {
    check(pattern, input, options);
    options.ignore_case = true;
    check(pattern, input, options);
  }
  return 0;
}
