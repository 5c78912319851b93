#pragma once

#include <memory>
#include <string>

#include "framework/base/result.h"
#include "framework/url/url.h"

namespace fw::app {

// A window holding one web view. Every operation may be called from any thread: off the event-loop
// thread it is handed to that thread; calls that answer wait for the answer, at most
// kWindowCallLimit (framework/app/main_thread.h).
class WebViewWindow {
 public:
  virtual ~WebViewWindow() = default;

  virtual const std::string& label() const = 0;

  // The address of the top-level document the web view shows now.
  virtual Result<url::Url> current_url() const = 0;
  // Runs a script in the top-level document; does not wait for it to run.
  virtual Result<void> evaluate_script(std::string script) = 0;

  virtual Result<void> unminimize() = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> set_focus() = 0;
  virtual Result<void> minimize() = 0;
  virtual Result<void> close() = 0;
};

using WindowHandle = std::shared_ptr<WebViewWindow>;

}  // namespace fw::app
