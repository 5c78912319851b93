#pragma once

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
#include "framework/app/context.h"
#include "framework/app/facility.h"
#include "framework/app/menu.h"

namespace fw::ipc {
struct Call;
}

namespace fw::app {

using SetupHook = std::function<Result<void>(App&)>;
using InvokeHandler = std::function<bool(ipc::Call)>;
using MenuHandler = std::function<void(App&, const MenuEvent&)>;

// The shared state behind every App handle. Built once; the window map and the menu are touched
// on the event-loop thread only.
class AppCore {
 public:
  Context context;
  std::vector<std::unique_ptr<Facility>> facilities;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states;
  SetupHook setup;
  InvokeHandler invoke_handler;
  MenuHandler menu_handler;
  std::unique_ptr<Backend> backend;
  std::map<std::string, WindowHandle, std::less<>> windows;
  std::optional<Menu> menu;
  std::weak_ptr<AppCore> self;

  App handle() { return App(self.lock()); }
};

}  // namespace fw::app
