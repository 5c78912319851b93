/*
 * Tests the callback parser against a table of URLs, the first-callback pick among launch URLs,
 * the code-pair lookup and the code check. Each expected payload is compared as JSON text. An
 * empty expectation means the URL must not count as a callback at all.
 */
#include "native/desktop-auth/auth_callback.h"

#include <gtest/gtest.h>

#include "native/desktop-auth/tests/test_doubles.h"

namespace tolvan {
namespace {

using testing::parsed;

// 512 is the largest accepted length; 513 must fail.
const std::string code_512(512, 'a');
const std::string code_513(513, 'a');

struct CallbackCase {
  std::string url;
  std::optional<std::string> payload_json;  // nothing: not a callback
};

const std::string failed = R"({"error":"auth-callback-failed"})";

// The table falls into three groups. Accepted codes cover the first code winning, other pairs
// being ignored, percent-decoding, scheme case, port, fragment and user info. Then come callbacks
// that give the failure payload, then URLs that are not callbacks: an extra slash, another path,
// an upper-case host, a missing authority, another scheme. Only the first code pair is checked, so
// a bad first code fails even when a good one follows. A code placed only in the fragment is not
// seen, so that URL fails.
const CallbackCase callback_cases[] = {
    {"tolvansupport://auth/callback?code=abc", R"({"code":"abc"})"},
    {"tolvansupport://auth/callback?code=abc&code=def", R"({"code":"abc"})"},
    {"tolvansupport://auth/callback?state=s&code=abc&error=x", R"({"code":"abc"})"},
    {"tolvansupport://auth/callback?code=ab%2Dc", R"({"code":"ab-c"})"},
    {"tolvansupport://auth/callback?code=A-Z.a_z~09", R"({"code":"A-Z.a_z~09"})"},
    {"tolvansupport://auth/callback?code=" + code_512, R"({"code":")" + code_512 + R"("})"},
    {"tolvansupport://auth/callback?code=" + code_513, failed},
    {"TOLVANSUPPORT://auth/callback?code=abc", R"({"code":"abc"})"},
    {"tolvansupport://auth:8080/callback?code=abc#fragment", R"({"code":"abc"})"},
    {"tolvansupport://user:pw@auth/callback?code=abc", R"({"code":"abc"})"},
    {"tolvansupport://auth/callback?code=", failed},
    {"tolvansupport://auth/callback?code", failed},
    {"tolvansupport://auth/callback?code=a+b", failed},
    {"tolvansupport://auth/callback?code=a%20b", failed},
    {"tolvansupport://auth/callback?code=b!d&code=good", failed},
    {"tolvansupport://auth/callback?error=access_denied", failed},
    {"tolvansupport://auth/callback?Code=abc", failed},
    {"tolvansupport://auth/callback", failed},
    {"tolvansupport://auth/callback?", failed},
    {"tolvansupport://auth/callback#code=abc", failed},
    {"tolvansupport://auth/callback?code=%C3%A9", failed},
    // Shell and script syntax in the code is data, and the code check refuses it.
    {"tolvansupport://auth/callback?code=$(touch%20/tmp/owned)", failed},
    {"tolvansupport://auth/callback?code=`id`", failed},
    {"tolvansupport://auth/callback?code=a%22b%27c", failed},
    {"tolvansupport://auth/callback?code=abc%22%7D;alert(1)//", failed},
    {"tolvansupport://auth/callback/?code=abc", std::nullopt},
    {"tolvansupport://auth/callback/x?code=abc", std::nullopt},
    {"tolvansupport://auth/other?code=abc", std::nullopt},
    {"tolvansupport://AUTH/callback?code=abc", std::nullopt},
    {"tolvansupport:auth/callback?code=abc", std::nullopt},
    {"tolvansupport:///callback?code=abc", std::nullopt},
    {"tolvansupport://auth?code=abc", std::nullopt},
    {"https://auth/callback?code=abc", std::nullopt},
    {"tolvansupportx://auth/callback?code=abc", std::nullopt},
};

class ParseAuthCallback : public ::testing::TestWithParam<CallbackCase> {};

// The ASSERT on presence ends the case before payload_json is dereferenced when the two disagree.
TEST_P(ParseAuthCallback, GivesPayloadOnlyForCallbacks) {
  const CallbackCase& c = GetParam();
  const auto payload = parse_auth_callback(parsed(c.url), "tolvansupport");
  ASSERT_EQ(payload.has_value(), c.payload_json.has_value()) << c.url;
  if (payload) {
    EXPECT_EQ(payload->to_json(), *c.payload_json) << c.url;
  }
}

INSTANTIATE_TEST_SUITE_P(Urls, ParseAuthCallback, ::testing::ValuesIn(callback_cases));

TEST(FirstAuthCallback, FirstCallbackAmongLaunchUrlsWins) {
  struct Case {
    std::vector<std::string> urls;
    std::optional<std::string> payload_json;
  };
  // The first URL giving any payload wins, even a failure payload ahead of a good code; URLs that
  // are not callbacks are skipped, and an empty list gives nothing.
  const Case cases[] = {
      {{"tolvansupport://auth/callback?code=abc"}, R"({"code":"abc"})"},
      {{"tolvansupport://auth/callback?code=b!d"}, failed},
      {{"tolvansupport://auth/other", "tolvansupport://auth/callback?code=one",
        "tolvansupport://auth/callback?code=two"},
       R"({"code":"one"})"},
      {{"tolvansupport://auth/callback", "tolvansupport://auth/callback?code=two"}, failed},
      {{"tolvansupport://settings/open"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<fw::url::Url> urls;
    for (const auto& text : c.urls) {
      urls.push_back(parsed(text));
    }
    const auto payload = first_auth_callback(urls, "tolvansupport");
    ASSERT_EQ(payload.has_value(), c.payload_json.has_value()) << ::testing::PrintToString(c.urls);
    if (payload) {
      EXPECT_EQ(payload->to_json(), *c.payload_json);
    }
  }
}

struct CodePairCase {
  const char* query;
  std::optional<std::pair<std::string, std::string>> expected;
};

// By these cases the name is percent-decoded before comparison ("c%6Fde" matches), '+' becomes a
// space, a bare name gives an empty value and only the first '=' splits. Names are compared
// case-sensitively and in full, and an invalid escape still yields a value.
const CodePairCase code_pair_cases[] = {
    {"code=abc", std::pair{"code", "abc"}},
    {"code=abc&code=def", std::pair{"code", "abc"}},
    {"state=1&&code=x", std::pair{"code", "x"}},
    {"code", std::pair{"code", ""}},
    {"code=a+b", std::pair{"code", "a b"}},
    {"code=a=b", std::pair{"code", "a=b"}},
    {"c%6Fde=x", std::pair{"code", "x"}},
    {"code=%FF", std::pair{"code", "\xEF\xBF\xBD"}},
    {"", std::nullopt},
    {"Code=abc", std::nullopt},
    {"codex=abc&xcode=abc", std::nullopt},
};

TEST(FindCodePair, TakesFirstPairNamedCode) {
  for (const auto& c : code_pair_cases) {
    EXPECT_EQ(find_code_pair(c.query), c.expected) << c.query;
  }
}

TEST(IsValidAuthCode, AcceptsOneTo512UnreservedBytes) {
  // The check sees the value after decoding, so percent-escapes, spaces, '+', '/', quotes, shell
  // syntax, non-ASCII UTF-8 bytes and an embedded NUL are all refused. The NUL case is built with
  // an explicit length.
  const std::pair<std::string, bool> cases[] = {
      {"a", true},
      {"A-Z.a_z~0123456789", true},
      {code_512, true},
      {code_513, false},
      {"", false},
      {"a b", false},
      {"a+b", false},
      {"a%2Db", false},
      {"a/b", false},
      {"a\"b", false},
      {"$(id)", false},
      {"`id`", false},
      {"caf\xC3\xA9", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& [code, valid] : cases) {
    EXPECT_EQ(is_valid_auth_code(code), valid) << code;
  }
}

}  // namespace
}  // namespace tolvan
