/*
 * Death tests for start-up failures: each failing stage must end the process with exit code 101
 * and a matching report on standard error.
 */
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "framework/app/builder.h"
#include "framework/app/platform_backend.h"
#include "src/lib/run.h"

namespace {

using ::testing::ExitedWithCode;

TEST(StartupDeathTest, FailingContextBuilderEndsWith101AndItsReport) {
  // The context builder throws, and the report names the thread 'app-context' and the exception
  // text before the general failure line.
  EXPECT_EXIT(tolvan::start([](fw::assets::AssetTable) -> tolvan::AppContext {
                throw std::runtime_error("no context today");
              }),
              ExitedWithCode(101),
              "thread 'app-context' failed: no context today\n"
              "failed to create the application context\n");
}

TEST(StartupDeathTest, BuildFailureEndsWith101AndTheDebugDescription) {
  // With neither DISPLAY nor WAYLAND_DISPLAY set, event-loop creation fails. The pattern escapes
  // the parentheses because it is a regular expression.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        tolvan::run();
      },
      ExitedWithCode(101),
      "fatal error: error while running Tolvan Support native app shell: "
      "EventLoopCreation\\(\"cannot open the display\"\\)");
}

TEST(StartupDeathTest, FailingSetupHookEndsWith101AndItsText) {
  // A display lets building succeed, so that the failure comes from the set-up hook.
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs a display (run under xvfb-run)";
  // If building failed or run returned, exit code 1 would fail the expectation.
  EXPECT_EXIT(
      {
        fw::app::Builder builder(fw::app::make_platform_backend());
        builder.setup([](fw::app::App&) -> fw::Result<void> { return fw::fail("no window"); });
        auto app = std::move(builder).build(fw::app::Context{});
        if (app)
          fw::app::run(std::move(app).value());
        std::exit(1);
      },
      ExitedWithCode(101), "fatal error: failed to set up the application: no window");
}

}  // namespace
