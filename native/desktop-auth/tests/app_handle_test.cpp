// The application-handle entry points: the main window and the opener come from the App.
#include <gtest/gtest.h>

#include "framework/testing/test_app.h"
#include "native/desktop-auth/delivery.h"
#include "native/desktop-auth/sign_in_start.h"
#include "native/desktop-auth/tests/test_doubles.h"

namespace tolvan {
namespace {

using fw::testing::TestApp;
using testing::parsed;
using testing::RecordingOpener;
using testing::RecordingWindow;
using testing::with_endpoints;

// The start URL on the service host with the scheme pair, written through the endpoint
// placeholders.
const std::string start_url =
    with_endpoints("https://{service}/api/auth/supabase/native-start?scheme=tolvansupport");

// The opener double fails with the given message. The page must receive the error payload, stderr
// must carry the same message, and the opener must have been given the exact URL text.
TEST(AppHandle, FailedBrowserOpenReachesMainWindowAndStderr) {
  auto main = std::make_shared<RecordingWindow>(with_endpoints("https://{console}/login"));
  auto opener = std::make_unique<RecordingOpener>("Operation not supported");
  // The reference is kept before ownership moves into the test app, so the recorded opens can be
  // read afterwards.
  RecordingOpener& opener_ref = *opener;
  TestApp test_app;
  test_app.with_window("main", main).with_facility(std::move(opener));

  ::testing::internal::CaptureStderr();
  open_sign_in_in_browser(test_app.app(), parsed(start_url));
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(opener_ref.opened, std::vector<std::string>{start_url});
  ASSERT_EQ(main->scripts.size(), 1u);
  EXPECT_NE(main->scripts[0].find(R"({"error":"browser-open-failed"})"), std::string::npos);
  EXPECT_EQ(err, "Could not open the system browser for sign-in: Operation not supported\n");
}

TEST(AppHandle, ListenerDeliversToMainWindowOnly) {
  auto main = std::make_shared<RecordingWindow>(with_endpoints("https://{service}/"));
  auto other = std::make_shared<RecordingWindow>(with_endpoints("https://{service}/"));
  TestApp test_app;
  // The other window is added first, so delivery has to pick by the "main" label and not by order.
  test_app.with_window("other", other).with_window("main", main);

  on_deep_link_urls(AuthSubscription{test_app.app(), "tolvansupport"},
                    R"(["tolvansupport://auth/callback?code=one"])");

  ASSERT_EQ(main->scripts.size(), 1u);
  EXPECT_NE(main->scripts[0].find(R"({"code":"one"})"), std::string::npos);
  // An empty call list means not even unminimize or show reached the other window.
  EXPECT_TRUE(other->calls.empty());
}

TEST(AppHandle, DeliveryWithoutMainWindowTouchesNothing) {
  auto other = std::make_shared<RecordingWindow>(with_endpoints("https://{service}/"));
  TestApp test_app;
  test_app.with_window("other", other);

  deliver_native_auth(test_app.app(), NativeAuthPayload::with_code("abc"));

  // Without a "main" window the lookup gives an empty handle, and deliver_native_auth returns
  // before bringing any window forward.
  EXPECT_TRUE(other->calls.empty());
}

}  // namespace
}  // namespace tolvan
