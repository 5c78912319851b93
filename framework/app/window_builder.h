#pragma once

#include <functional>
#include <string>

#include "framework/app/app.h"
#include "framework/app/config.h"

namespace fw::app {

// Creates one web-view window from its definition.
class WindowBuilder {
 public:
  WindowBuilder(App app, WindowConfig config) : app_(std::move(app)), config_(std::move(config)) {}

  // Runs in the main frame of every document, before the page's own scripts.
  WindowBuilder& initialization_script(std::string script);
  // Asked before each navigation of the web view; false cancels it.
  WindowBuilder& on_navigation(std::function<bool(const url::Url&)> handler);

  Result<WindowHandle> build();

 private:
  App app_;
  WindowConfig config_;
  std::string init_script_;
  std::function<bool(const url::Url&)> on_navigation_;
};

}  // namespace fw::app
