#include "framework/app/window_builder.h"

#include "framework/app/app_core.h"

namespace fw::app {

WindowBuilder& WindowBuilder::initialization_script(std::string script) {
  options_.init_script = std::move(script);
  return *this;
}

WindowBuilder& WindowBuilder::on_navigation(std::function<bool(const url::Url&)> handler) {
  options_.on_navigation = std::move(handler);
  return *this;
}

Result<WindowHandle> WindowBuilder::build() {
  AppCore& core = app_.core();
  if (core.windows.contains(config_.label)) {
    return fail("a window labelled `" + config_.label + "` already exists");
  }
  FW_TRY(WindowHandle window, core.backend->create_window(core, config_, std::move(options_)));
  core.windows.emplace(config_.label, window);
  return window;
}

Result<WindowBuilder> App::window_builder(const WindowConfig& config) const {
  if (config.label.empty())
    return fail("a window needs a label");
  return WindowBuilder(*this, config);
}

Result<std::optional<Menu>> App::set_menu(Menu menu) const {
  FW_CHECK(core_->backend->set_menu(*core_, menu));
  std::optional<Menu> previous = std::move(core_->menu);
  core_->menu = std::move(menu);
  return previous;
}

void App::on_menu_event(std::function<void(App&, const MenuEvent&)> handler) const {
  core_->menu_handler = std::move(handler);
}

}  // namespace fw::app
