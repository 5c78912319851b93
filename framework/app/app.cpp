/*
 * Each App method forwards straight to the shared AppCore behind the handle, so every copy of an
 * App sees the same configuration, windows, menu, facilities and state. WeakApp holds the core
 * weakly and turns back into an App only while some App still owns it.
 */
#include "framework/app/app.h"

#include "framework/app/internal/app_core.h"

namespace fw::app {

const Config& App::config() const {
  return core_->context().config;
}

const PackageInfo& App::package_info() const {
  return core_->context().package_info;
}

WindowHandle App::get_webview_window(std::string_view label) const {
  return core_->window(label);
}

Result<std::optional<Menu>> App::set_menu(Menu menu) const {
  return core_->set_menu(std::move(menu));
}

void App::on_menu_event(std::function<void(App&, const MenuEvent&)> handler) const {
  core_->on_menu_event(std::move(handler));
}

Facility* App::find_facility(bool (*match)(Facility*)) const {
  return core_->find_facility(match);
}

std::shared_ptr<void> App::find_state(std::type_index type) const {
  return core_->find_state(type);
}

WeakApp App::weak() const {
  return WeakApp(core_);
}

std::optional<App> WeakApp::lock() const {
  // Succeeds only while at least one App handle still shares ownership of the core.
  if (auto core = core_.lock())
    return App(std::move(core));
  return std::nullopt;
}

}  // namespace fw::app
