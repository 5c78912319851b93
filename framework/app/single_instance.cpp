/*
 * Hands a later launch to the running application: the deep-link facility reads the arguments
 * first when deep_link is On, then the handler takes them with the working directory. An ended
 * application gets nothing.
 */
#include "framework/app/single_instance.h"

#include "framework/app/app.h"
#include "framework/app/deep_link.h"
#include "framework/app/main_thread.h"

namespace fw::app {

void deliver_later_launch(const WeakApp& app, const SingleInstanceHandler& handler,
                          DeepLinkIntegration deep_link, std::vector<std::string> args,
                          std::string cwd) {
  FW_LOOP_THREAD_ONLY();
  std::optional<App> running = app.lock();
  if (!running)
    return;
  if (deep_link == DeepLinkIntegration::On) {
    if (auto* links = running->facility<DeepLink>())
      links->handle_cli_arguments(args);
  }
  if (handler)
    handler(*running, std::move(args), std::move(cwd));
}

}  // namespace fw::app
