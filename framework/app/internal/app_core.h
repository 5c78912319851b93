#pragma once

#ifndef FW_FRAMEWORK_INTERNAL
#error "the application core belongs to the framework"
#endif

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/app/app.h"
#include "framework/app/backend.h"
#include "framework/app/call.h"
#include "framework/app/context.h"
#include "framework/app/event_hub.h"
#include "framework/app/facility.h"
#include "framework/app/hooks.h"
#include "framework/app/menu.h"
#include "framework/ipc/access.h"
#include "framework/ipc/request.h"

namespace fw::app {

// The one application behind every App handle: framework code only. What the builder gives it is
// fixed once the application is built and may be read from any thread; the windows, the menu
// and the events belong to the event-loop thread, which every entry point of theirs checks.
class AppCore : public std::enable_shared_from_this<AppCore> {
 public:
  explicit AppCore(std::unique_ptr<Backend> backend);

  // While the builder collects.
  void add_facility(std::unique_ptr<Facility> facility);
  void add_state(std::type_index type, std::shared_ptr<void> state);
  void set_setup(SetupHook hook) { setup_ = std::move(hook); }
  void set_invoke_handler(InvokeHandler handler) { invoke_handler_ = std::move(handler); }

  // Creates the event loop on the calling thread, which becomes the event-loop thread, starts the
  // facilities in order and queues the set-up hook for the loop's first turn.
  Result<void> build(Context context);
  // Turns the loop. Ends the process with 0 once the last window has closed.
  [[noreturn]] void run();

  App handle() { return App(shared_from_this()); }
  Backend& backend() { return *backend_; }

  // Fixed after building.
  const Context& context() const { return context_; }
  Facility* find_facility(bool (*match)(Facility*)) const;
  std::shared_ptr<void> find_state(std::type_index type) const;

  // Event-loop thread only.
  WindowHandle window(std::string_view label) const;
  std::vector<WindowHandle> windows() const;
  Result<WindowHandle> create_window(const WindowConfig& config, std::string init_script,
                                     std::function<bool(const url::Url&)> on_navigation);
  Result<std::optional<Menu>> set_menu(Menu menu);
  void on_menu_event(MenuHandler handler);

 private:
  class Host;

  EventHub& events();
  // Judges a page call of window `label` and routes it: refused calls are answered with the
  // not-allowed error before any handler runs; the framework's own modules are served here; the
  // program's commands go to its command handler. Event-loop thread only.
  void route_page_call(const std::string& label, const ipc::PageOrigin& page, ipc::Request request,
                       ipc::Reply reply);
  std::vector<std::string> top_frame_scripts(std::string init_script) const;
  void window_closed(const std::string& label);
  void menu_item_activated(const std::string& id);

  std::unique_ptr<Backend> backend_;
  Context context_;
  std::vector<std::unique_ptr<Facility>> facilities_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  SetupHook setup_;
  InvokeHandler invoke_handler_;

  // The event-loop thread's.
  std::map<std::string, std::shared_ptr<NativeWindow>, std::less<>> windows_;
  std::optional<Menu> menu_;
  MenuHandler menu_handler_;
  EventHub events_;
};

}  // namespace fw::app
