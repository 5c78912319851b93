#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/app/config.h"
#include "framework/app/menu.h"
#include "framework/app/window.h"
#include "framework/base/result.h"
#include "framework/url/url.h"

namespace fw::app {

class AppCore;

struct WindowOptions {
  // Runs at the start of every top-frame document, before the page's scripts.
  std::string init_script;
  // Asked before each navigation; false cancels it.
  std::function<bool(const url::Url&)> on_navigation;
};

// What the application needs of the platform. The GTK back end implements it; a Windows one can
// stand beside it.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Result<void> init_event_loop() = 0;
  virtual Result<WindowHandle> create_window(AppCore& core, const WindowConfig& config,
                                             WindowOptions options) = 0;
  virtual Result<void> set_menu(AppCore& core, const Menu& menu) = 0;
  // Runs the event loop; `on_ready` runs once when it first turns. Ends the process with 0 when
  // the last window has closed.
  [[noreturn]] virtual void run(std::function<void()> on_ready) = 0;
};

}  // namespace fw::app
