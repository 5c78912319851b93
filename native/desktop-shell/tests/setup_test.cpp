#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "framework/testing/test_app.h"
#include "native/desktop-shell/setup.h"
#include "native/desktop-updates/update_in_progress.h"
#include "native/desktop-updates/update_services.h"

namespace tolvan {
namespace {

using namespace std::chrono_literals;

// Window `main` exists before set-up runs, so set-up cannot create it: set-up ends with that
// error, and neither the menu with its handler nor the periodic update task comes up.
TEST(DesktopShellSetup, AFailedWindowLeavesNoMenuAndNoUpdateTask) {
  std::atomic<int> fetches{0};
  UpdateServices services;
  services.fetch_available_update = [&]() -> fw::Result<std::optional<AvailableUpdate>> {
    ++fetches;
    return std::optional<AvailableUpdate>();
  };
  auto flag = std::make_shared<UpdateInProgress>();
  fw::app::Config config;
  config.windows.emplace_back().label = "main";

  fw::testing::TestApp test;
  auto deep_link = test.backend().deep_link();
  test.with_config(std::move(config))
      .with_window("main")
      .with_facility(std::move(deep_link))
      .with_state(std::make_shared<UpdateServices>(std::move(services)))
      .with_state(flag);
  fw::app::App app = test.app();

  auto set_up = setup_desktop_shell(app);
  ASSERT_FALSE(set_up);
  EXPECT_EQ(set_up.error(), "a window labelled `main` already exists");

  auto main = test.backend().window("main");
  ASSERT_TRUE(main);
  EXPECT_FALSE(main->menu());
  main->activate_menu_item("check_for_updates");
  test.backend().turn();
  // The periodic task's first attempt would fall 3 s after set-up.
  std::this_thread::sleep_for(3500ms);
  EXPECT_EQ(fetches.load(), 0);
  EXPECT_FALSE(flag->held());
}

}  // namespace
}  // namespace tolvan
