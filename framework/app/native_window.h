#pragma once

#include <memory>
#include <string>

#include "framework/app/menu.h"
#include "framework/app/window.h"
#include "framework/base/result.h"
#include "framework/url/url.h"

namespace fw::app {

// A back end's window. Its operations may be called from any thread: they hop to the event-loop
// thread and answer "the window is closed" once the platform window is gone, here, for every back
// end. The back end supplies the platform part as hooks, which run on the event-loop thread only
// and only while the window is open.
class NativeWindow : public WebViewWindow, public std::enable_shared_from_this<NativeWindow> {
 public:
  explicit NativeWindow(std::string label) : label_(std::move(label)) {}

  const std::string& label() const final { return label_; }
  Result<url::Url> current_url() const final;
  // On the event-loop thread the script is sent at once, so a caller that has just judged the
  // page's address sends it before anything else can change the page. A closed window drops it.
  Result<void> evaluate_script(std::string script) final;
  Result<void> unminimize() final;
  Result<void> show() final;
  Result<void> set_focus() final;
  Result<void> minimize() final;
  Result<void> close() final;

  // Event-loop thread only.
  virtual void set_menu(const Menu& menu) = 0;

 protected:
  // Event-loop thread only.
  virtual bool is_open() const = 0;
  virtual Result<url::Url> current_url_on_loop() const = 0;
  virtual void evaluate_script_on_loop(const std::string& script) = 0;
  virtual Result<void> unminimize_on_loop() = 0;
  virtual Result<void> show_on_loop() = 0;
  virtual Result<void> set_focus_on_loop() = 0;
  virtual Result<void> minimize_on_loop() = 0;
  virtual Result<void> close_on_loop() = 0;

 private:
  Result<void> act_on_loop(Result<void> (NativeWindow::*hook)());

  const std::string label_;
};

}  // namespace fw::app
