#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <typeindex>

#include "framework/app/config.h"
#include "framework/app/facility.h"
#include "framework/app/menu.h"
#include "framework/app/window.h"

namespace fw::app {

class AppCore;
class WeakApp;
class WindowBuilder;
class App;

// Hands the thread to the event loop of `app`'s back end; never returns (framework/app/builder.h).
[[noreturn]] void run(App app);

// The application handle: shared and reference-counted; copies refer to one application.
class App {
 public:
  explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  const Config& config() const;
  const PackageInfo& package_info() const;

  // The web-view window with this label, or nothing. Event-loop thread only.
  WindowHandle get_webview_window(std::string_view label) const;

  // A builder for a window of the configuration. Event-loop thread only.
  Result<WindowBuilder> window_builder(const WindowConfig& config) const;

  // Shows `menu` as the application menu; hands back the previous one. Event-loop thread only.
  Result<std::optional<Menu>> set_menu(Menu menu) const;
  // Called on the event-loop thread for each activation of a menu entry of ours.
  void on_menu_event(std::function<void(App&, const MenuEvent&)> handler) const;

  // The added facility that implements interface T, or nullptr.
  template <class T>
  T* facility() const {
    return dynamic_cast<T*>(
        find_facility([](Facility* f) { return dynamic_cast<T*>(f) != nullptr; }));
  }

  // The managed state of type T, or nullptr.
  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(find_state(typeid(T)));
  }

  // A reference that does not keep the application alive, for what lives inside it.
  WeakApp weak() const;

 private:
  friend class WindowBuilder;
  friend void run(App app);

  Facility* find_facility(bool (*match)(Facility*)) const;
  std::shared_ptr<void> find_state(std::type_index type) const;

  std::shared_ptr<AppCore> core_;
};

class WeakApp {
 public:
  explicit WeakApp(std::weak_ptr<AppCore> core) : core_(std::move(core)) {}
  // The application, while it is there.
  std::optional<App> lock() const;

 private:
  std::weak_ptr<AppCore> core_;
};

}  // namespace fw::app
