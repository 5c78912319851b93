#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/app/backend.h"
#include "framework/testing/headless_window.h"
#include "framework/testing/test_facilities.h"

namespace fw::testing {

// A back end with no display: an event loop inside the process that the test turns itself (or
// hands the thread to, like a program), windows without a screen, and facilities that keep what
// they are asked in memory.
class TestBackend final : public app::Backend {
 public:
  // `command_line` is what the deep-link facility takes as this process's (program path first).
  explicit TestBackend(std::vector<std::string> command_line = {"/test/app"});
  // post_to_main stops reaching a loop that is gone.
  ~TestBackend() override;

  Result<void> init_event_loop(const app::Context& context) override;
  void run_event_loop() override;
  void quit_event_loop() override;
  void queue_on_loop(std::function<void()> job) override;

  Result<std::shared_ptr<app::NativeWindow>> create_window(const app::WindowConfig& config,
                                                           app::WindowOptions options) override;

  std::unique_ptr<app::ClipboardFacility> system_clipboard() override;
  std::unique_ptr<app::Facility> dialogs() override;
  std::unique_ptr<app::Facility> opener() override;
  std::unique_ptr<app::Facility> single_instance(app::SingleInstanceHandler handler,
                                                 app::DeepLinkIntegration deep_link) override;
  std::unique_ptr<app::Facility> deep_link() override;

  // The test's hold on the loop, on the event-loop thread: runs the jobs queued now and those
  // they queue, and gives how many ran.
  std::size_t turn();
  // Turns the loop until `done` holds, waiting for jobs in between; false when `limit` passed.
  bool turn_until(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));

  // Whether the framework has asked the loop to end since it last turned it.
  bool quit_asked() const;

  // The next window created with `label` is `window` itself, as a platform would make it.
  void adopt_window(std::string label, app::WindowHandle window);

  // What the application made and holds, for the test to look at and to act through.
  std::shared_ptr<HeadlessWindow> window(const std::string& label) const;
  HeldDialogs* made_dialogs() const { return dialogs_; }
  RecordingOpener* made_opener() const { return opener_; }
  LaunchRelay* made_single_instance() const { return single_instance_; }
  TestDeepLink* made_deep_link() const { return deep_link_; }
  const std::shared_ptr<MemoryClipboard::Contents>& clipboard() const { return clipboard_; }

 private:
  bool run_one(std::unique_lock<std::mutex>& lock);

  std::vector<std::string> command_line_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> jobs_;
  bool quit_ = false;
  bool quit_asked_ = false;

  std::map<std::string, app::WindowHandle> adopted_;
  std::map<std::string, std::weak_ptr<HeadlessWindow>> windows_;
  std::shared_ptr<MemoryClipboard::Contents> clipboard_ =
      std::make_shared<MemoryClipboard::Contents>();
  HeldDialogs* dialogs_ = nullptr;
  RecordingOpener* opener_ = nullptr;
  LaunchRelay* single_instance_ = nullptr;
  TestDeepLink* deep_link_ = nullptr;
};

}  // namespace fw::testing
