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

// Match data of the calling thread with room for at least `pairs` offset pairs. PCRE2 keeps the
// memory a match needed in its match data, so reusing it spares both on the next match.
pcre2_match_data* match_data_for(std::uint32_t pairs) {
  thread_local std::unique_ptr<pcre2_match_data, MatchDataFree> data;
  thread_local std::uint32_t room = 0;
  if (room < pairs) {
    data.reset(pcre2_match_data_create(pairs, nullptr));
    room = data ? pairs : 0;
  }
  return data.get();
}

}  // namespace

struct RegexMatcher::Compiled {
  std::unique_ptr<pcre2_code, CodeFree> code;
  // Only read while matching, so one serves every thread.
  std::unique_ptr<pcre2_match_context, MatchContextFree> limits;
  std::uint32_t pairs = 0;  // the whole match and each capture group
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
  std::uint32_t groups = 0;
  pcre2_pattern_info(compiled->code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  compiled->pairs = groups + 1;
  RegexMatcher matcher;
  matcher.compiled_ = std::move(compiled);
  return matcher;
}

bool RegexMatcher::match(std::string_view input, std::span<Capture> captures) const {
  pcre2_match_data* data = match_data_for(compiled_->pairs);
  if (!data) {
    return false;
  }
  // Any failure, the limits above included, counts as no match.
  const int rc = pcre2_match(compiled_->code.get(), reinterpret_cast<PCRE2_SPTR>(input.data()),
                             input.size(), 0, 0, data, compiled_->limits.get());
  if (rc < 0) {
    return false;
  }
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
  for (std::size_t g = 0; g < captures.size(); ++g) {
    const std::size_t pair = g + 1;
    const bool set = pair < compiled_->pairs && pair < static_cast<std::size_t>(rc) &&
                     vector[2 * pair] != PCRE2_UNSET;
    captures[g] = set ? Capture{vector[2 * pair], vector[2 * pair + 1]} : Capture{};
  }
  return true;
}

}  // namespace fw::urlpattern
