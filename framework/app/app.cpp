#include "framework/app/app.h"

#include "framework/app/app_core.h"

namespace fw::app {

const Config& App::config() const {
  return core_->context.config;
}

const PackageInfo& App::package_info() const {
  return core_->context.package_info;
}

WindowHandle App::get_webview_window(std::string_view label) const {
  auto it = core_->windows.find(label);
  return it == core_->windows.end() ? nullptr : it->second;
}

Facility* App::find_facility(bool (*match)(Facility*)) const {
  for (auto& facility : core_->facilities) {
    if (match(facility.get()))
      return facility.get();
  }
  return nullptr;
}

std::shared_ptr<void> App::find_state(std::type_index type) const {
  auto it = core_->states.find(type);
  return it == core_->states.end() ? nullptr : it->second;
}

}  // namespace fw::app
