// Window operations called from a thread other than the event loop's, on the test back end: they
// run on the loop, and a closed window answers that it is closed.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/testing/test_app.h"
#include "framework/testing/window_operations.h"

namespace {

struct WindowCallCase {
  const char* name;
  bool closed_first;
  std::vector<std::string> errors;
};

class WindowCalls : public ::testing::TestWithParam<WindowCallCase> {};

TEST_P(WindowCalls, FromAnotherThread) {
  fw::testing::TestApp test_app;
  // A second window keeps the loop's end out of the way.
  test_app.with_window("main").with_window("spare");
  auto app = test_app.app();
  auto& loop = test_app.backend();
  fw::app::WindowHandle window = app.get_webview_window("main");
  ASSERT_NE(window, nullptr);
  if (GetParam().closed_first) {
    ASSERT_TRUE(window->close());
    loop.turn();
    ASSERT_EQ(app.get_webview_window("main"), nullptr);
  }

  std::vector<std::string> errors;
  std::atomic<bool> done{false};
  std::thread caller([&] {
    errors = fw::testing::window_operation_errors(*window);
    done = true;
  });
  EXPECT_TRUE(loop.turn_until([&] { return done.load(); }));
  caller.join();
  EXPECT_EQ(errors, GetParam().errors);
  if (!GetParam().closed_first) {
    EXPECT_EQ(loop.window("main")->calls(),
              (std::vector<std::string>{"unminimize", "show", "set_focus", "minimize", "close"}));
  }
}

const std::vector<std::string> closed_errors = {
    "current_url: the window is closed", "unminimize: the window is closed",
    "show: the window is closed",        "set_focus: the window is closed",
    "minimize: the window is closed",    "close: the window is closed",
};

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowCalls,
    ::testing::Values(WindowCallCase{"Open",
                                     false,
                                     {"current_url: the web view has no address yet",
                                      "unminimize: ", "show: ", "set_focus: ", "minimize: ",
                                      "close: "}},
                      WindowCallCase{"Closed", true, closed_errors}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
