#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/backend.h"

namespace fw::testing {

// A window with no screen and no engine. It shows the address it is told to show, keeps every
// script it is asked to run, and reports to the framework like a back end's window: page calls
// from its page, new documents, menu items, closing. Its operations take the event-loop path of
// every back end's window; what reports to the framework runs on the event-loop thread.
class HeadlessWindow final : public app::NativeWindow {
 public:
  HeadlessWindow(std::string label, app::WindowOptions options);

  void set_menu(const app::Menu& menu) override;

  // What a test does as the page or the user, on the event-loop thread.
  // Asks the navigation handler like an engine would; an allowed navigation commits at once.
  bool navigate(const std::string& url);
  // Sends `request` (the invoke function's call text) from the page shown now; `answer` gets the
  // reply text.
  void page_call(const std::string& request, std::function<void(std::string)> answer);
  void activate_menu_item(const std::string& id);

  // What the window was given and asked, from any thread.
  const std::vector<std::string>& top_frame_scripts() const { return top_frame_scripts_; }
  std::vector<std::string> scripts() const;
  std::vector<std::string> calls() const;
  std::optional<app::Menu> menu() const;

 protected:
  bool is_open() const override;
  Result<url::Url> current_url_on_loop() const override;
  void evaluate_script_on_loop(const std::string& script) override;
  Result<void> unminimize_on_loop() override { return record("unminimize"); }
  Result<void> show_on_loop() override { return record("show"); }
  Result<void> set_focus_on_loop() override { return record("set_focus"); }
  Result<void> minimize_on_loop() override { return record("minimize"); }
  Result<void> close_on_loop() override;

 private:
  Result<void> record(std::string call);

  const std::vector<std::string> top_frame_scripts_;
  const std::function<bool(const url::Url&)> on_navigation_;
  const std::shared_ptr<app::WindowHost> host_;

  mutable std::mutex mutex_;
  std::string url_;
  std::vector<std::string> scripts_;
  std::vector<std::string> calls_;
  std::optional<app::Menu> menu_;
  bool closed_ = false;
};

}  // namespace fw::testing
