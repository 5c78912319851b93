/*
 * Builder creates the AppCore at once and collects facilities, state, the set-up hook and the
 * invoke handler into it; build then starts the application, and run hands the thread to that
 * core's loop.
 */
#include "framework/app/builder.h"

#include "framework/app/internal/app_core.h"

namespace fw::app {

Builder::Builder(std::unique_ptr<Backend> backend)
    : core_(std::make_shared<AppCore>(std::move(backend))) {}

Platform& Builder::platform() {
  return core_->backend();
}

Builder& Builder::manage(std::type_index type, std::shared_ptr<void> state) {
  core_->add_state(type, std::move(state));
  return *this;
}

Builder& Builder::facility(std::unique_ptr<Facility> facility) {
  core_->add_facility(std::move(facility));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  core_->set_setup(std::move(hook));
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  core_->set_invoke_handler(std::move(handler));
  return *this;
}

// Callable only on an expiring Builder; a failed core build passes its error through and no App is
// handed out.
Result<App> Builder::build(Context context) && {
  FW_CHECK(core_->build(std::move(context)));
  return core_->handle();
}

void run(App app) {
  app.core_->run();
}

}  // namespace fw::app
