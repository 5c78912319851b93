/*
 * Checks how a navigation in the shell's window is either let through or turned into a native
 * action. The table drives route_navigation with a URL, whether a sign-in scheme is configured and
 * whether an update-check action exists. It then counts how often each action ran and whether the
 * navigation proceeds. handle_navigation is checked against an application whose URL opener
 * records what it was given, and against a state with its own update-check callback.
 * with_endpoints fills in the host placeholders, so the table holds for any configured endpoints.
 */
#include "native/desktop-shell/navigation.h"

#include <gtest/gtest.h>

#include "config/endpoints.h"
#include "framework/testing/test_app.h"
#include "native/desktop-auth/tests/test_doubles.h"
#include "native/desktop-shell/init_script.h"

namespace tolvan {
namespace {

using fw::testing::TestApp;
using testing::parsed;
using testing::RecordingOpener;
using testing::with_endpoints;

// One row: the URL, the two switches, whether the navigation should proceed, and how many sign-in
// starts and update checks should have run.
struct NavigationCase {
  const char* url;  // "{console}" stands for the console host, "{service}" for the service domain
  bool scheme_configured;
  bool update_checks_available;
  bool allowed;
  int sign_in_opened;
  int update_checks;
};

// clang-format off
const NavigationCase navigation_cases[] = {
    // url                                                          scheme update allowed open check
    {"app://localhost/index.html",                                    true,  true,  true,  0, 0},
    {"https://{console}/",                                                    true,  true,  true,  0, 0},
    {"https://{console}/session/8f3a2c/view?tab=chat",                        true,  true,  true,  0, 0},
    {"https://{service}/api/auth/supabase/native-start?scheme=tolvansupport",
                                                                      true,  true,  false, 1, 0},
    {"https://{console}/api/auth/supabase/native-start?scheme=tolvansupport", true,  false, false, 1, 0},
    {"https://{service}/api/auth/supabase/native-start?scheme=tolvansupport",
                                                                      false, true,  true,  0, 0},
    {"https://{service}/api/auth/supabase/native-start?scheme=other", true,  true,  true,  0, 0},
    {"https://{console}/__native/check-for-updates",                          true,  true,  false, 0, 1},
    {"https://{console}/__native/check-for-updates",                          false, true,  false, 0, 1},
    {"https://{console}:443/__native/check-for-updates",                      true,  true,  false, 0, 1},
    {"https://{console}/__native/check-for-updates?",                         true,  true,  true,  0, 0},
    {"https://{console}/__native/check-for-updates?x=1",                      true,  true,  true,  0, 0},
    {"https://{console}/__native/check-for-updates#top",                      true,  true,  true,  0, 0},
    {"https://{console}/__native/check-for-updates/",                         true,  true,  true,  0, 0},
    {"https://{console}:8443/__native/check-for-updates",                     true,  true,  true,  0, 0},
    {"https://{console}/__native/Check-For-Updates",                          true,  true,  true,  0, 0},
    // Until update checks exist, the check-for-updates URL loads like any page.
    {"https://{console}/__native/check-for-updates",                          true,  false, true,  0, 0},
};
// clang-format on

class RouteNavigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(RouteNavigation, AllowsOrTurnsIntoNativeAction) {
  const NavigationCase& c = GetParam();
  const std::string text = with_endpoints(c.url);
  const auto url = fw::url::Url::parse(text);
  ASSERT_TRUE(url) << text;

  std::vector<std::string> opened;
  int checks = 0;
  NavigationActions actions;
  actions.open_sign_in = [&](const fw::url::Url& start) { opened.emplace_back(start.href()); };
  // check_for_updates stays empty when the row has no update checks; route_navigation tests that
  // callable before it compares the URL, so the check URL then loads like any page.
  if (c.update_checks_available) {
    actions.check_for_updates = [&] { ++checks; };
  }
  const auto scheme =
      c.scheme_configured ? std::optional<std::string>("tolvansupport") : std::nullopt;

  // A navigation that triggered an action returns false, so the window does not load it.
  EXPECT_EQ(route_navigation(scheme, actions, *url), c.allowed) << text;
  ASSERT_EQ(static_cast<int>(opened.size()), c.sign_in_opened) << text;
  if (!opened.empty()) {
    // The sign-in start is opened at the very URL that was navigated to.
    EXPECT_EQ(opened[0], url->href());
  }
  EXPECT_EQ(checks, c.update_checks) << text;
}

INSTANTIATE_TEST_SUITE_P(Urls, RouteNavigation, ::testing::ValuesIn(navigation_cases));

// Only the scheme and host are upper-cased, not the path. Url::parse lowercases them, so href
// still equals check_for_updates_url, just as an explicit port 443 does in the table. A different
// path case, any query, fragment or trailing slash, or another port is let through.
TEST(RouteNavigation, CheckUrlWithHostInCapitalsIsIntercepted) {
  std::string host(console_host);
  for (char& c : host) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  const std::string text = "HTTPS://" + host + "/__native/check-for-updates";
  int checks = 0;
  // Aggregate order: open_sign_in first, check_for_updates second.
  const NavigationActions actions{[](const fw::url::Url&) {}, [&] { ++checks; }};
  EXPECT_FALSE(route_navigation("tolvansupport", actions, fw::url::Url::parse(text).value()));
  EXPECT_EQ(checks, 1);
}

// handle_navigation opens the sign-in start through the application's opener facility, not in the
// window. An ordinary console page returns true and opens nothing.
TEST(HandleNavigation, OpensSignInStartWithTheApplicationsOpener) {
  auto opener = std::make_unique<RecordingOpener>();
  RecordingOpener& opener_ref = *opener;
  TestApp test_app;
  test_app.with_facility(std::move(opener));
  // The state holds the app, the configured scheme and an update-check callable, left empty here.
  const NavigationState state{test_app.app(), "tolvansupport", {}};
  const std::string start =
      with_endpoints("https://{console}/api/auth/supabase/native-start?scheme=tolvansupport");

  EXPECT_FALSE(handle_navigation(state, parsed(start)));
  EXPECT_TRUE(handle_navigation(state, parsed(with_endpoints("https://{console}/session/1"))));
  EXPECT_EQ(opener_ref.opened, std::vector<std::string>{start});
}

// Even without a configured scheme, the state's own callable runs for the exact check URL and the
// navigation is stopped.
TEST(HandleNavigation, CheckUrlStartsTheStatesUpdateCheck) {
  int checks = 0;
  const NavigationState state{TestApp().app(), std::nullopt, [&] { ++checks; }};
  EXPECT_FALSE(handle_navigation(state, parsed(check_for_updates_url())));
  EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace tolvan
