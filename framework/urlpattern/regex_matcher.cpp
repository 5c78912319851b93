#include "framework/urlpattern/regex_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "framework/urlpattern/ecmascript_regexp.h"

namespace fw::urlpattern {
namespace {

// Bounds on one match: backtracking steps, nesting depth and heap (KiB). A URL component that
// needs more than this against one pattern is refused instead of matched.
constexpr std::uint32_t kMatchLimit = 100'000;
constexpr std::uint32_t kDepthLimit = 10'000;
constexpr std::uint32_t kHeapLimitKiB = 4 * 1024;

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

struct RegexMatcher::Compiled {
  std::unique_ptr<pcre2_code, CodeFree> code;
  // Only read while matching, so one serves every thread.
  std::unique_ptr<pcre2_match_context, MatchContextFree> limits;
};

Result<RegexMatcher> RegexMatcher::compile(const std::string& regexp, bool ignore_case) {
  FW_TRY(const std::string pattern, ecmascript_to_pcre2(regexp));
  std::uint32_t options =
      PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
  if (ignore_case) {
    options |= PCRE2_CASELESS;
  }
  int error = 0;
  PCRE2_SIZE offset = 0;
  auto compiled = std::make_shared<Compiled>();
  compiled->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     options, &error, &offset, nullptr));
  if (!compiled->code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    return fail("invalid URL pattern: unsupported regular expression `" + regexp +
                "`: " + reinterpret_cast<const char*>(message));
  }
  compiled->limits.reset(pcre2_match_context_create(nullptr));
  if (!compiled->limits) {
    return fail("invalid URL pattern: out of memory");
  }
  pcre2_set_match_limit(compiled->limits.get(), kMatchLimit);
  pcre2_set_depth_limit(compiled->limits.get(), kDepthLimit);
  pcre2_set_heap_limit(compiled->limits.get(), kHeapLimitKiB);
  RegexMatcher matcher;
  matcher.compiled_ = std::move(compiled);
  return matcher;
}

std::optional<RegexMatcher::Groups> RegexMatcher::match(std::string_view input) const {
  const std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(compiled_->code.get(), nullptr));
  if (!data) {
    return std::nullopt;
  }
  // Any failure, the limits above included, counts as no match.
  const int rc = pcre2_match(compiled_->code.get(), reinterpret_cast<PCRE2_SPTR>(input.data()),
                             input.size(), 0, 0, data.get(), compiled_->limits.get());
  if (rc < 0) {
    return std::nullopt;
  }
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data.get());
  const std::uint32_t pairs = pcre2_get_ovector_count(data.get());
  Groups groups;
  groups.reserve(pairs - 1);
  for (std::uint32_t g = 1; g < pairs; ++g) {
    const PCRE2_SIZE begin = vector[2 * g];
    const PCRE2_SIZE end = vector[2 * g + 1];
    if (begin == PCRE2_UNSET || g >= static_cast<std::uint32_t>(rc)) {
      groups.emplace_back();
    } else {
      groups.emplace_back(std::string(input.substr(begin, end - begin)));
    }
  }
  return groups;
}

}  // namespace fw::urlpattern
