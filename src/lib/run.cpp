/*
 * Starts the application in four steps. It builds the shell on the platform backend and creates
 * the application context from the embedded assets on a dedicated thread with an 8 MiB stack. It
 * then builds and runs the app with that context. Any failure along the way ends the process.
 */
#include "src/lib/run.h"

#include <cstdio>
#include <memory>

#include "dist/launch_assets.h"
#include "framework/app/builder.h"
#include "framework/app/context_thread.h"
#include "framework/app/fatal.h"
#include "framework/app/platform_backend.h"
#include "framework/os/os_error.h"
#include "src/lib/shell.h"

namespace tolvan {
namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

}  // namespace

void run() {
  start(context_thread_body);
}

void start(ContextBody context_body) {
  fw::app::Builder builder = shell_builder(fw::app::make_platform_backend());

  auto assets = embedded_assets();
  // The returned outcome holds the body's result, so this call returns only once the thread has
  // produced it. That is why capturing context_body by reference works here.
  auto outcome = fw::app::run_on_thread<fw::app::Context>(
      "app-context", context_stack_size, [&context_body, assets = std::move(assets)]() mutable {
        return context_body(std::move(assets));
      });
  // A failure to create the thread is fatal and reports the errno. A thread that ran but returned
  // no context exits with code 101.
  if (outcome.start_errno) {
    fw::app::fatal_error("unable to create thread with 8MiB stack: " +
                         fw::os::error_debug(*outcome.start_errno));
  }
  if (!outcome.value) {
    std::fputs("failed to create the application context\n", stderr);
    fw::app::exit_now(101);
  }

  auto app = std::move(builder).build(std::move(*outcome.value));
  if (!app) {
    fw::app::fatal_error("error while running Tolvan Support native app shell: " + app.error());
  }
  fw::app::run(std::move(app).value());
}

}  // namespace tolvan
