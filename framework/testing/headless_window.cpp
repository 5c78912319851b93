/*
 * Implements a test window whose whole state sits in memory behind one mutex: the address, the
 * scripts run, the names of recorded operations, the menu and a closed flag. Most framework-facing
 * operations only append to these lists. close instead posts a job to the main loop that sets the
 * flag and tells the host once. The test's own actions (navigate, page_call, activate_menu_item)
 * must run on the loop thread and forward to the WindowHost taken from the options.
 */
#include "framework/testing/headless_window.h"

#include <nlohmann/json.hpp>

#include "framework/app/main_thread.h"

namespace fw::testing {

HeadlessWindow::HeadlessWindow(std::string label, app::WindowOptions options)
    : NativeWindow(std::move(label)),
      top_frame_scripts_(std::move(options.top_frame_scripts)),
      on_navigation_(std::move(options.on_navigation)),
      host_(std::move(options.host)) {}

bool HeadlessWindow::is_open() const {
  std::lock_guard lock(mutex_);
  return !closed_;
}

Result<url::Url> HeadlessWindow::current_url_on_loop() const {
  std::lock_guard lock(mutex_);
  // An empty address means nothing has been navigated to yet. Any other string goes to the URL
  // parser, which can still fail.
  if (url_.empty())
    return fail("the web view has no address yet");
  return url::Url::parse(url_);
}

void HeadlessWindow::evaluate_script_on_loop(const std::string& script) {
  std::lock_guard lock(mutex_);
  scripts_.push_back(script);
}

Result<void> HeadlessWindow::record(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  return success();
}

Result<void> HeadlessWindow::close_on_loop() {
  // record always succeeds, so the close is always logged before the job is posted.
  FW_CHECK(record("close"));
  // Like a platform window, it is gone once the event loop has handled the close.
  app::post_to_main([self = std::static_pointer_cast<HeadlessWindow>(shared_from_this())] {
    {
      std::lock_guard lock(self->mutex_);
      // A second close posted before the first one ran finds the flag already set, so the host is
      // not told twice.
      if (self->closed_)
        return;
      self->closed_ = true;
    }
    // Called after the lock is released, so the host can call the window's locked accessors
    // without deadlocking on the non-recursive mutex.
    self->host_->closed();
  });
  return success();
}

void HeadlessWindow::set_menu(const app::Menu& menu) {
  FW_LOOP_THREAD_ONLY();
  std::lock_guard lock(mutex_);
  menu_ = menu;
}

bool HeadlessWindow::navigate(const std::string& url) {
  FW_LOOP_THREAD_ONLY();
  auto target = url::Url::parse(url);
  // A URL that fails to parse skips the handler and is still stored. A handler that returns false
  // leaves the address unchanged and the host untold.
  if (target && on_navigation_ && !on_navigation_(*target))
    return false;
  {
    std::lock_guard lock(mutex_);
    url_ = url;
  }
  host_->page_replaced();
  return true;
}

void HeadlessWindow::page_call(const std::string& request,
                               std::function<void(std::string)> answer) {
  FW_LOOP_THREAD_ONLY();
  std::string page;
  {
    std::lock_guard lock(mutex_);
    page = url_;
  }
  // The host receives a JSON object holding the request text and the address shown now, which is
  // "" before any navigation.
  host_->page_call(nlohmann::json{{"request", request}, {"url", page}}.dump(), std::move(answer));
}

void HeadlessWindow::activate_menu_item(const std::string& id) {
  FW_LOOP_THREAD_ONLY();
  host_->menu_item_activated(id);
}

std::vector<std::string> HeadlessWindow::scripts() const {
  std::lock_guard lock(mutex_);
  return scripts_;
}

std::vector<std::string> HeadlessWindow::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::optional<app::Menu> HeadlessWindow::menu() const {
  std::lock_guard lock(mutex_);
  return menu_;
}

}  // namespace fw::testing
