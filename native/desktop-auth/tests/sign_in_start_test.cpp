/*
 * Tests for the native sign-in start path. A table of URLs, with placeholders filled in from the
 * configured endpoints, is run through is_native_auth_start with the scheme "tolvansupport". A
 * second set of query strings goes through has_scheme_pair. The remaining tests drive
 * open_sign_in_in_browser with a RecordingOpener and check three things: the URL text the opener
 * receives, the error payload delivered when opening fails, and the window calls that delivery
 * makes.
 */
#include "native/desktop-auth/sign_in_start.h"

#include <sstream>

#include <gtest/gtest.h>

#include "config/endpoints.h"
#include "native/desktop-auth/tests/test_doubles.h"

namespace tolvan {
namespace {

using testing::parsed;
using testing::RecordingOpener;
using testing::RecordingWindow;
using testing::with_endpoints;

// Only the capitals test uses this, to build its URL from an uppercased host plus this path.
constexpr const char* start_path = "/api/auth/supabase/native-start";

// Uppercases ASCII letters only and leaves every other byte as it is. For example, "a.b-c1"
// becomes "A.B-C1".
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

struct StartCase {
  std::string url;  // "{service}" and "{console}" stand for the endpoints
  // Whether is_native_auth_start should accept the URL once the placeholders are filled in.
  bool expected;
};

// Accepted rows: either endpoint host, an explicit port (443 or 8443), user info, a fragment after
// the query, the scheme pair after other pairs, and a percent-encoded value that decodes to the
// scheme. Rejected rows: a value, key or path that differs in case, a trailing '+', an empty or
// missing value, the pair only in the fragment, a trailing slash or extra segment, a non-https
// scheme, and any host other than the two endpoints exactly (prefixed, suffixed, trailing dot or
// IP literal).
const StartCase start_cases[] = {
    {"https://{service}/api/auth/supabase/native-start?scheme=tolvansupport", true},
    {"https://{console}/api/auth/supabase/native-start?scheme=tolvansupport", true},
    {"https://{service}/api/auth/supabase/native-start?state=x&scheme=other&scheme=tolvansupport",
     true},
    {"https://{service}/api/auth/supabase/native-start?scheme=tolvansupport&next=%2Fsession", true},
    {"https://{service}/api/auth/supabase/native-start?scheme=tolvan%73upport", true},
    {"https://{service}/api/auth/supabase/native-start?scheme=TOLVANSUPPORT", false},
    {"https://{service}/api/auth/supabase/native-start?scheme=tolvansupport+", false},
    {"https://{service}/api/auth/supabase/native-start?SCHEME=tolvansupport", false},
    {"https://{service}/api/auth/supabase/native-start?scheme=", false},
    {"https://{service}/api/auth/supabase/native-start?state=x", false},
    {"https://{service}/api/auth/supabase/native-start?", false},
    {"https://{service}/api/auth/supabase/native-start", false},
    {"https://{service}/api/auth/supabase/native-start#scheme=tolvansupport", false},
    {"https://{service}/api/auth/supabase/native-start/?scheme=tolvansupport", false},
    {"https://{service}/api/auth/supabase/native-start/x?scheme=tolvansupport", false},
    {"https://{service}/API/auth/supabase/native-start?scheme=tolvansupport", false},
    {"https://{service}/api/auth/supabase/native-star?scheme=tolvansupport", false},
    {"http://{service}/api/auth/supabase/native-start?scheme=tolvansupport", false},
    {"wss://{service}/api/auth/supabase/native-start?scheme=tolvansupport", false},
    {"https://www.{service}/api/auth/supabase/native-start?scheme=tolvansupport", false},
    {"https://{service}./api/auth/supabase/native-start?scheme=tolvansupport", false},
    {"https://evil{service}/api/auth/supabase/native-start?scheme=tolvansupport", false},
    {"https://{service}.evil.example/api/auth/supabase/native-start?scheme=tolvansupport", false},
    {"https://127.0.0.1/api/auth/supabase/native-start?scheme=tolvansupport", false},
    {"https://[::1]/api/auth/supabase/native-start?scheme=tolvansupport", false},
    {"https://{service}:8443/api/auth/supabase/native-start?scheme=tolvansupport", true},
    {"https://{service}:443/api/auth/supabase/native-start?scheme=tolvansupport", true},
    {"https://user:pw@{console}/api/auth/supabase/native-start?scheme=tolvansupport", true},
    {"https://{service}/api/auth/supabase/native-start?scheme=tolvansupport#top", true},
};

class IsNativeAuthStart : public ::testing::TestWithParam<StartCase> {};

// The filled-in URL is streamed on failure, so a failing row can be told apart from the others.
TEST_P(IsNativeAuthStart, MatchesStartUrlOnly) {
  const std::string url = with_endpoints(GetParam().url);
  EXPECT_EQ(is_native_auth_start(parsed(url), "tolvansupport"), GetParam().expected) << url;
}

// Makes one test per row of start_cases.
INSTANTIATE_TEST_SUITE_P(Urls, IsNativeAuthStart, ::testing::ValuesIn(start_cases));

// The scheme and host are both given in capitals. The expectation is still a match, because the
// check runs on the parsed URL and not on the raw text.
TEST(IsNativeAuthStart, HostInCapitalsIsLoweredByTheParser) {
  // service_domain and console_host come from config/endpoints.h, the same values that
  // with_endpoints substitutes.
  for (std::string_view host : {service_domain, console_host}) {
    const std::string url =
        "HTTPS://" + upper(host) + start_path + std::string("?scheme=tolvansupport");
    EXPECT_TRUE(is_native_auth_start(parsed(url), "tolvansupport")) << url;
  }
}

// Queries are given without the leading '?'. Empty pairs are skipped and a later duplicate key
// still counts. Key and value are both percent-decoded before they are compared. After decoding,
// the value must equal the scheme exactly, so extra text, an encoded NUL or a '+' all fail.
TEST(HasSchemePair, ComparesDecodedValues) {
  const std::pair<const char*, bool> cases[] = {
      {"scheme=tolvansupport", true},
      {"&&scheme=tolvansupport&&", true},
      {"a=1&scheme=other&scheme=tolvansupport&b", true},
      {"scheme=%74olvansupport", true},
      {"sch%65me=tolvansupport", true},
      {"scheme=tolvansupport=x", false},
      {"scheme=tolvansupport%00", false},
      {"scheme=tolvansupport+", false},
      {"scheme", false},
      {"", false},
  };
  for (const auto& [query, expected] : cases) {
    EXPECT_EQ(has_scheme_pair(query, "tolvansupport"), expected) << query;
  }
}

// The query carries shell metacharacters: $(), both quote kinds, a backtick, ';' and '|'. The next
// tests check that they reach the opener unchanged.
const std::string injection_url = with_endpoints(
    "https://{service}/api/auth/supabase/native-start?scheme=tolvansupport"
    "&next=$(touch /tmp/owned)&q='a\"b`c;d|e");

// A successful open must hand over the URL's href as one string, deliver nothing to the page and
// write nothing to err.
TEST(OpenSignInInBrowser, HandsTheWholeUrlTextToTheOpenerAsOneArgument) {
  RecordingOpener opener;
  std::ostringstream err;
  int deliveries = 0;
  const fw::url::Url url = parsed(injection_url);

  open_sign_in_in_browser(
      opener, url, [&](NativeAuthPayload) { ++deliveries; }, err);

  // ASSERT rather than EXPECT, so that opened[0] below is only read when the opener really was
  // called once.
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], url.href());
  // The metacharacters are still present, so the text was passed through as it is, not split or
  // rewritten.
  EXPECT_NE(opener.opened[0].find("$(touch"), std::string::npos);
  EXPECT_NE(opener.opened[0].find('`'), std::string::npos);
  EXPECT_EQ(deliveries, 0);
  EXPECT_EQ(err.str(), "");
}

// The opener fails with a set message. The page must receive the browser-open-failed error
// payload, and err must still be empty at that moment, which proves the delivery comes before the
// error line is written.
TEST(OpenSignInInBrowser, FailureIsDeliveredToThePageBeforeTheErrorLine) {
  RecordingOpener opener("Operation not supported");
  std::ostringstream err;
  std::vector<std::string> delivered;
  std::vector<std::string> err_at_delivery;

  open_sign_in_in_browser(
      opener, parsed(with_endpoints("https://{service}/api/auth/supabase/native-start?scheme=x")),
      [&](NativeAuthPayload payload) {
        delivered.push_back(payload.to_json());
        // Snapshot of err taken at delivery time; it is compared below with the final text.
        err_at_delivery.push_back(err.str());
      },
      err);

  EXPECT_EQ(delivered, std::vector<std::string>{R"({"error":"browser-open-failed"})"});
  EXPECT_EQ(err_at_delivery, std::vector<std::string>{""});
  // The error line ends with the opener's own failure text and a newline.
  EXPECT_EQ(err.str(), "Could not open the system browser for sign-in: Operation not supported\n");
}

TEST(OpenSignInInBrowser, FailureOutsideServiceDomainBringsWindowForwardWithoutScript) {
  RecordingOpener opener("Operation not supported");
  auto window = std::make_shared<RecordingWindow>("app://localhost/");
  std::ostringstream err;

  open_sign_in_in_browser(
      opener, parsed(injection_url),
      [&](NativeAuthPayload payload) { deliver_native_auth(window, std::move(payload)); }, err);

  // The exact list fixes the order: unminimize, show and set_focus first, then the URL read. There
  // is no evaluate_script afterwards.
  EXPECT_EQ(window->calls,
            (std::vector<std::string>{"unminimize", "show", "set_focus", "current_url"}));
  EXPECT_EQ(err.str(), "Could not open the system browser for sign-in: Operation not supported\n");
}

}  // namespace
}  // namespace tolvan
