// A GTK window's operations from a thread other than the event loop's, on the display.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app/beside_loop.h"
#include "framework/app/main_thread.h"
#include "framework/app/platform_backend.h"
#include "framework/testing/window_operations.h"

namespace {

using namespace std::chrono_literals;

// Ignores every host call except closed(), which sets a flag that the test thread polls.
class ClosingHost final : public fw::app::WindowHost {
 public:
  void page_call(std::string_view, std::function<void(std::string)>) override {}
  void page_replaced() override {}
  void menu_item_activated(const std::string&) override {}
  void quit_requested() override {}
  void closed() override { closed_ = true; }

  // Checks every 5 ms for up to 10 s and returns false if closed() never came.
  bool wait_closed() const {
    for (auto give_up = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(5ms)) {
      if (closed_)
        return true;
    }
    return false;
  }

 private:
  // Atomic because closed() is called from the event loop's thread while wait_closed() reads it
  // from the test's thread.
  std::atomic<bool> closed_{false};
};

TEST(GtkWindow, AClosedWindowAnswersAnotherThreadThatItIsClosed) {
  auto backend = fw::app::make_platform_backend();
  std::vector<std::string> errors;
  // The lambda runs on a thread beside the event loop, so only create_window is routed to the loop
  // through call_on_main.
  auto ran = fw::app::run_beside_event_loop(*backend, [&] {
    auto host = std::make_shared<ClosingHost>();
    auto made = fw::app::call_on_main([&] {
      fw::app::WindowConfig config;
      config.label = "main";
      fw::app::WindowOptions options;
      options.host = host;
      return backend->create_window(config, std::move(options));
    });
    if (!made) {
      ADD_FAILURE() << made.error();
      return 1;
    }
    std::shared_ptr<fw::app::NativeWindow> window = std::move(made).value();
    EXPECT_TRUE(window->show());
    // show and close are issued from this thread; the close is confirmed once the host's closed()
    // arrives.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(host->wait_closed());
    // Each operation tried on the closed window must fail with the same reason, in the order
    // listed below.
    errors = fw::testing::window_operation_errors(*window);
    // The window goes where it was made.
    fw::app::post_to_main([window = std::move(window)]() mutable { window.reset(); });
    return 0;
  });
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(*ran, 0);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "current_url: the window is closed", "unminimize: the window is closed",
                        "show: the window is closed", "set_focus: the window is closed",
                        "minimize: the window is closed", "close: the window is closed"}));
}

}  // namespace
