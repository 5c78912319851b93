#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app/window.h"
#include "framework/base/result.h"

namespace fw::app {

// The event module: pages listen to named events and emit them to all windows or to one.
// Event-loop thread only.
class EventHub {
 public:
  // The open window of a label, or nothing.
  using WindowLookup = std::function<WindowHandle(std::string_view label)>;

  std::uint64_t listen(const std::string& window_label, std::string event);
  void unlisten(const std::string& window_label, std::uint64_t id);
  // Delivers to every listener of `event`, or only to those of window `target` when given.
  void emit(const WindowLookup& windows, const std::string& event, const nlohmann::json& payload,
            const std::string* target = nullptr);
  // A new document replaced the window's page: its listeners are gone.
  void forget_window(const std::string& window_label);

  // Serves the module's commands: listen, unlisten, emit, emit_to.
  Result<nlohmann::json> serve(const WindowLookup& windows, const std::string& window_label,
                               std::string_view command, const nlohmann::json& args);

 private:
  struct Listener {
    std::uint64_t id;
    std::string window;
    std::string event;
  };
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace fw::app
