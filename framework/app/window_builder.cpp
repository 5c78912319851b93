/*
 * Collects a window's start-up script and navigation handler and hands them to the application
 * core to create the window. window_builder must run on the loop thread and rejects an empty label
 * before any builder exists.
 */
#include "framework/app/window_builder.h"

#include "framework/app/internal/app_core.h"
#include "framework/app/main_thread.h"

namespace fw::app {

WindowBuilder& WindowBuilder::initialization_script(std::string script) {
  init_script_ = std::move(script);
  return *this;
}

WindowBuilder& WindowBuilder::on_navigation(std::function<bool(const url::Url&)> handler) {
  on_navigation_ = std::move(handler);
  return *this;
}

Result<WindowHandle> WindowBuilder::build() {
  return app_.core_->create_window(config_, std::move(init_script_), std::move(on_navigation_));
}

Result<WindowBuilder> App::window_builder(const WindowConfig& config) const {
  FW_LOOP_THREAD_ONLY();
  if (config.label.empty())
    return fail("a window needs a label");
  return WindowBuilder(*this, config);
}

}  // namespace fw::app
