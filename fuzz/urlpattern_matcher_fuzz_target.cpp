// libFuzzer target for the matchers of component patterns without regular-expression groups.
// The first line of an input is a component pattern, the rest the text to match. For each way a
// component is read (plain, path name, host name; with and without case folding), the groups
// the compiled component gives must be those of its generated regular expression run by PCRE2.
// Kept to where PCRE2 is a faithful witness: ASCII text, few quantifiers, short text for repeated
// wildcard groups (exponential for a backtracking matcher, so PCRE2 would hit its match limit),
// and no modifier on a bare full wildcard: "(.*)?" may match empty, and an empty iteration is
// dropped in ECMAScript but kept by PCRE2.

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

bool is_repeated_wildcard(const Part& part) {
  return part.type != PartType::FixedText &&
         (part.modifier == Modifier::ZeroOrMore || part.modifier == Modifier::OneOrMore);
}

bool may_repeat_empty(const Part& part) {
  return part.type == PartType::FullWildcard && part.modifier != Modifier::None &&
         part.prefix.empty() && part.suffix.empty();
}

// Whether PCRE2 answers as ECMAScript would for these parts and this text.
bool pcre2_is_witness(const PartList& parts, std::string_view input) {
  return std::none_of(parts.begin(), parts.end(), may_repeat_empty) &&
         (input.size() <= kMaxInputForRepeatedGroups ||
          std::none_of(parts.begin(), parts.end(), is_repeated_wildcard));
}

void check(std::string_view pattern, std::string_view input, Options options) {
  const auto component = Component::compile(pattern, as_is, options);
  if (!component || component->has_regexp_groups())
    return;
  if (!pcre2_is_witness(*parse_pattern_string(pattern, options, as_is), input))
    return;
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
