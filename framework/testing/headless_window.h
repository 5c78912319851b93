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
// from its page, new documents, menu items, closing. Its operations may come from any thread;
// what reports to the framework runs on the event-loop thread.
class HeadlessWindow final : public app::NativeWindow,
                             public std::enable_shared_from_this<HeadlessWindow> {
 public:
  HeadlessWindow(std::string label, app::WindowOptions options);

  const std::string& label() const override { return label_; }
  Result<url::Url> current_url() const override;
  Result<void> evaluate_script(std::string script) override;
  Result<void> unminimize() override { return record("unminimize"); }
  Result<void> show() override { return record("show"); }
  Result<void> set_focus() override { return record("set_focus"); }
  Result<void> minimize() override { return record("minimize"); }
  Result<void> close() override;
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

 private:
  Result<void> record(std::string call);

  const std::string label_;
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
