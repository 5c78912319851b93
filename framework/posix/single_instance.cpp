/*
 * Connects the single-instance facility to the application. initialize checks the identifier and
 * builds a receiver that forwards later launches to the app through a weak reference. It then asks
 * claim_instance for this process's role, and a handed-over launch ends the process right away.
 * Otherwise the listener, if any, is kept under mutex_, where is_primary reads it and give_up
 * takes it away.
 */
#include "framework/posix/single_instance.h"

#include "framework/os/process.h"
#include "framework/posix/identifier.h"
#include "framework/posix/single_instance_claim.h"

namespace fw::posix {

SingleInstance::SingleInstance(Handler handler, app::DeepLinkIntegration deep_link)
    : handler_(std::move(handler)), deep_link_(deep_link) {}

SingleInstance::~SingleInstance() = default;

Result<void> SingleInstance::initialize(app::App& app) {
  const std::string& identifier = app.config().identifier;
  if (!is_plain_identifier(identifier)) {
    return fail("the application identifier `" + identifier + "` cannot name an instance lock");
  }
  // A weak reference: the facility lives inside the application it serves.
  LaunchListener::Receiver receiver = [weak = app.weak(), handler = handler_,
                                       deep_link = deep_link_](LaunchRecord launch) {
    app::deliver_later_launch(weak, handler, deep_link, std::move(launch.args),
                              std::move(launch.cwd));
  };

  const LaunchRecord launch{os::command_line(), os::working_directory()};
  // Primary and Alone both fall through to success, and only Primary leaves a listener, so
  // is_primary tells the two apart.
  InstanceClaim claim = claim_instance(identifier, launch, std::move(receiver));
  if (claim.role == InstanceClaim::Role::HandedOver)
    os::exit_now(0);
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
    // The listener is destroyed after the lock is released, so is_primary never waits while the
    // destructor joins the serving thread.
    listener = std::move(listener_);
  }
  // Ends the serving thread, removes the socket file and closes the lock.
  listener.reset();
}

}  // namespace fw::posix
