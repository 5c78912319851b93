#include "framework/app/builder.h"

#include <algorithm>
#include <cstdlib>

#include "framework/app/fatal.h"
#include "framework/ipc/call.h"

namespace fw::app {
namespace {

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

Builder::Builder(std::unique_ptr<Backend> backend) : core_(std::make_shared<AppCore>()) {
  core_->self = core_;
  core_->backend = std::move(backend);
  core_->setup = [](App&) { return success(); };
  core_->invoke_handler = [](ipc::Call) { return false; };
}

Builder& Builder::facility(std::unique_ptr<Facility> facility) {
  auto& list = core_->facilities;
  std::erase_if(list, [&](const auto& f) { return f->name() == facility->name(); });
  list.push_back(std::move(facility));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  core_->setup = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  core_->invoke_handler = std::move(handler);
  return *this;
}

Result<App> Builder::build(Context context) && {
  core_->context = std::move(context);
  if (auto loop = core_->backend->init_event_loop(); !loop) {
    return fail("EventLoopCreation(" + debug_quoted(loop.error()) + ")");
  }
  if (core_->context.assets)
    core_->context.assets->setup();
  App app = core_->handle();
  for (auto& facility : core_->facilities) {
    if (auto started = facility->initialize(app); !started) {
      return fail("PluginInitialization(" + debug_quoted(facility->name()) + ", " +
                  debug_quoted(started.error()) + ")");
    }
  }
  return app;
}

void run(App app) {
  AppCore& core = app.core();
  core.backend->run([app]() mutable {
    // Taken out before the call, so it runs exactly once.
    SetupHook hook = std::move(app.core().setup);
    app.core().setup = nullptr;
    if (!hook)
      return;
    if (auto done = hook(app); !done) {
      fatal_error("failed to set up the application: " + done.error());
    }
  });
  std::abort();  // the event loop ends the process itself
}

}  // namespace fw::app
