/*
 * The process either becomes the one instance of the application or hands its launch to the
 * instance already running. initialize claims the instance by identifier with its own command line
 * and working directory, and ends the process when the launch was handed over. The primary keeps
 * the listener, whose receiver passes later launches to the deep-link facility when integration is
 * on, and then to the handler. give_up releases the listener, after which is_primary is false.
 */
#include "framework/gtk/single_instance.h"

#include "framework/app/app_core.h"
#include "framework/app/deep_link.h"
#include "framework/app/fatal.h"
#include "framework/gtk/single_instance_claim.h"

namespace fw::gtk {

SingleInstance::SingleInstance(Handler handler, DeepLinkIntegration deep_link)
    : handler_(std::move(handler)), deep_link_(deep_link) {}

SingleInstance::~SingleInstance() = default;

Result<void> SingleInstance::initialize(app::App& app) {
  const std::string& identifier = app.config().identifier;
  if (!is_plain_identifier(identifier)) {
    return fail("the application identifier `" + identifier + "` cannot name an instance lock");
  }
  // A weak reference: the facility lives inside the application it serves.
  LaunchListener::Receiver receiver = [core = app.core().self, handler = handler_,
                                       deep_link = deep_link_](LaunchRecord launch) {
    // Launches that arrive after the application is gone are dropped.
    auto alive = core.lock();
    if (!alive)
      return;
    app::App running(std::move(alive));
    // Deep links are handled before the handler runs, so the handler already sees the new current
    // URL.
    if (deep_link == DeepLinkIntegration::On) {
      if (auto* links = running.facility<app::DeepLink>())
        links->handle_cli_arguments(launch.args);
    }
    if (handler)
      handler(running, std::move(launch.args), std::move(launch.cwd));
  };

  const LaunchRecord launch{process_command_line(), process_working_directory()};
  InstanceClaim claim = claim_instance(identifier, launch, std::move(receiver));
  // A handed-over launch ends this process with status 0.
  if (claim.role == InstanceClaim::Role::HandedOver)
    app::exit_now(0);
  // The listener is stored under the mutex because is_primary and give_up read and clear it.
  std::lock_guard lock(mutex_);
  listener_ = std::move(claim.listener);
  return success();
}

bool SingleInstance::is_primary() const {
  std::lock_guard lock(mutex_);
  return listener_ != nullptr;
}

void SingleInstance::give_up() {
  std::unique_ptr<LaunchListener> listener;
  {
    std::lock_guard lock(mutex_);
    // The listener is moved out under the lock and destroyed outside it, so shutting down the
    // serving thread never holds the mutex.
    listener = std::move(listener_);
  }
  // Ends the serving thread, removes the socket file and closes the lock.
  listener.reset();
}

}  // namespace fw::gtk
