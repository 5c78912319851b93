/*
 * Tests the host check, window delivery and the handling of deep-link announcements. The window
 * doubles record every call in order, so each expectation covers both which operations ran and
 * that the page URL is read only after the window is brought forward. The delivered script text is
 * checked exactly in one test and by substring elsewhere.
 */
#include "native/desktop-auth/delivery.h"

#include <gtest/gtest.h>

#include "native/desktop-auth/tests/test_doubles.h"

namespace tolvan {
namespace {

using testing::RecordingWindow;
using testing::with_endpoints;

// Every delivery to a present window begins with these four calls in this order, whatever the
// page.
const std::vector<std::string> brought_forward = {"unminimize", "show", "set_focus", "current_url"};

TEST(IsServiceDomainHost, AcceptsTheDomainAndItsSubdomains) {
  // Trailing dots are accepted but leading ones are not. Lookalikes that merely end with the
  // domain's letters or begin with the whole domain fail, near-miss top-level domains fail, and
  // case is ignored.
  const std::pair<const char*, bool> cases[] = {
      {"tolvansupport.com", true},
      {"TolvanSupport.COM", true},
      {"technician.tolvansupport.com", true},
      {"a.b.TOLVANSUPPORT.com", true},
      {"tolvansupport.com.", true},
      {"tolvansupport.com...", true},
      {"technician.tolvansupport.com..", true},
      {"x.tolvansupport.com", true},
      {".tolvansupport.com", false},
      {"..tolvansupport.com", false},
      {".x.tolvansupport.com", false},
      {"eviltolvansupport.com", false},
      {"tolvansupport.com.evil.example", false},
      {"tolvansupport.community", false},
      {"technician.tolvansupport.co", false},
      {"localhost", false},
      {"com", false},
      {".", false},
      {"", false},
  };
  for (const auto& [host, expected] : cases) {
    EXPECT_EQ(is_service_domain_host(host, "tolvansupport.com"), expected) << host;
  }
}

struct DeliveryCase {
  const char* page;  // "{service}" and "{console}" stand for the endpoints
  bool script_runs;
};

// Scheme and port play no part, so an http page with a port still gets the script. Other hosts,
// the local app page, about:blank and data: pages do not.
const DeliveryCase delivery_cases[] = {
    {"https://{service}/", true},
    {"https://{console}/session/42", true},
    {"https://sso.{service}/login", true},
    {"https://{service}./", true},
    {"https://{console}../session/42", true},
    {"http://{service}:8080/x", true},
    {"app://localhost/", false},
    {"https://example.com/", false},
    {"https://evil{service}/", false},
    {"https://{service}.evil.example/", false},
    {"about:blank", false},
    {"data:text/html,hi", false},
};

class DeliverNativeAuthToPage : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliverNativeAuthToPage, BringsWindowForwardAndScriptsOnlyServicePages) {
  auto window = std::make_shared<RecordingWindow>(with_endpoints(GetParam().page));
  deliver_native_auth(window, NativeAuthPayload::with_code("abc"));

  std::vector<std::string> expected_calls = brought_forward;
  std::vector<std::string> expected_scripts;
  // The script is expected exactly as native_auth_delivery_script builds it, with the payload JSON
  // inlined.
  if (GetParam().script_runs) {
    expected_calls.push_back("evaluate_script");
    expected_scripts.push_back(
        R"(window.__TOLVAN_SUPPORT_PENDING_AUTH__ = {"code":"abc"}; )"
        R"(window.dispatchEvent(new CustomEvent('tolvansupport:native-auth'));)");
  }
  EXPECT_EQ(window->calls, expected_calls);
  EXPECT_EQ(window->scripts, expected_scripts);
}

INSTANTIATE_TEST_SUITE_P(Pages, DeliverNativeAuthToPage, ::testing::ValuesIn(delivery_cases));

TEST(DeliverNativeAuth, FailingWindowOperationsAreEachTriedAndIgnored) {
  // With every window operation failing, all three are still attempted and the script still runs.
  auto window = std::make_shared<RecordingWindow>(with_endpoints("https://{console}/"),
                                                  /*fail_window_operations=*/true);
  deliver_native_auth(window, NativeAuthPayload::with_error("auth-callback-failed"));

  std::vector<std::string> expected_calls = brought_forward;
  expected_calls.push_back("evaluate_script");
  EXPECT_EQ(window->calls, expected_calls);
  ASSERT_EQ(window->scripts.size(), 1u);
  EXPECT_NE(window->scripts[0].find(R"({"error":"auth-callback-failed"})"), std::string::npos);
}

TEST(DeliverNativeAuth, UnreadablePageUrlStopsAfterBringingWindowForward) {
  // A window whose page URL cannot be read is brought forward but receives no script.
  auto window = std::make_shared<RecordingWindow>(std::nullopt);
  deliver_native_auth(window, NativeAuthPayload::with_code("abc"));
  EXPECT_EQ(window->calls, brought_forward);
}

TEST(DeliverNativeAuth, WithoutWindowNothingHappens) {
  // Passes as long as an empty handle is tolerated without touching anything.
  deliver_native_auth(fw::app::WindowHandle{}, NativeAuthPayload::with_code("abc"));
}

struct AnnouncementCase {
  const char* name;
  const char* urls_json;
  std::vector<std::string> delivered;  // payload JSON texts, in order
};

// One invalid element (a non-URL string, a number, null), a non-array or unparsable text
// suppresses every delivery, even of an earlier valid callback. URLs that are not callbacks are
// only skipped, and a callback without a code yields the failure payload.
const AnnouncementCase announcement_cases[] = {
    {"two_callbacks_in_order",
     R"(["tolvansupport://auth/callback?code=one","tolvansupport://auth/callback?code=two"])",
     {R"({"code":"one"})", R"({"code":"two"})"}},
    {"callback_and_https_url",
     R"(["https://example.com/","tolvansupport://auth/callback?code=one"])",
     {R"({"code":"one"})"}},
    {"callback_without_code",
     R"(["tolvansupport://auth/callback?error=denied"])",
     {R"({"error":"auth-callback-failed"})"}},
    {"callback_and_non_url", R"(["tolvansupport://auth/callback?code=one","not a url"])", {}},
    {"callback_and_number", R"(["tolvansupport://auth/callback?code=one",7])", {}},
    {"callback_and_null", R"(["tolvansupport://auth/callback?code=one",null])", {}},
    {"not_an_array", R"("tolvansupport://auth/callback?code=one")", {}},
    {"object", R"({"url":"tolvansupport://auth/callback?code=one"})", {}},
    {"not_json", R"(["tolvansupport://auth/callback?code=one")", {}},
    {"empty_array", "[]", {}},
    {"other_scheme", R"(["other://auth/callback?code=one"])", {}},
    {"not_a_callback", R"(["tolvansupport://auth/other?code=one"])", {}},
};

class OnDeepLinkUrls : public ::testing::TestWithParam<AnnouncementCase> {};

TEST_P(OnDeepLinkUrls, DeliversEachCallbackInOrder) {
  std::vector<std::string> delivered;
  // The lambda records each payload's JSON in delivery order for comparison.
  on_deep_link_urls("tolvansupport", GetParam().urls_json,
                    [&](NativeAuthPayload payload) { delivered.push_back(payload.to_json()); });
  EXPECT_EQ(delivered, GetParam().delivered);
}

INSTANTIATE_TEST_SUITE_P(Announcements, OnDeepLinkUrls, ::testing::ValuesIn(announcement_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each callback reaches the page as its own script, in order, so the page's pending value ends up
// holding the second one.
TEST(OnDeepLinkUrls, PageReceivesEveryDeliveryAndKeepsTheLast) {
  auto window = std::make_shared<RecordingWindow>(with_endpoints("https://{console}/"));
  on_deep_link_urls(
      "tolvansupport",
      R"(["tolvansupport://auth/callback?code=one","tolvansupport://auth/callback?code=two"])",
      [&](NativeAuthPayload payload) { deliver_native_auth(window, std::move(payload)); });

  ASSERT_EQ(window->scripts.size(), 2u);
  EXPECT_NE(window->scripts[0].find(R"({"code":"one"})"), std::string::npos);
  EXPECT_NE(window->scripts[1].find(R"({"code":"two"})"), std::string::npos);
}

}  // namespace
}  // namespace tolvan
