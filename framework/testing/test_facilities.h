#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/clipboard_facility.h"
#include "framework/app/deep_link_base.h"
#include "framework/app/dialog.h"
#include "framework/app/facility.h"
#include "framework/app/instance_lock.h"
#include "framework/app/opener.h"
#include "framework/app/single_instance.h"
#include "framework/ipc/facility_scripts.h"

namespace fw::testing {

// A clipboard in memory, shared by every handle the test back end makes.
class MemoryClipboard final : public app::ClipboardFacility {
 public:
  struct Contents {
    std::mutex mutex;
    std::optional<std::string> text;
    std::optional<app::ClipboardImage> image;
  };
  explicit MemoryClipboard(std::shared_ptr<Contents> contents) : contents_(std::move(contents)) {}

  app::ClipboardResult<app::ClipboardImage> get_image(const app::ImageSizeCheck& check) override;
  app::ClipboardResult<std::string> get_text() override;
  app::ClipboardResult<void> set_text(std::string text) override;
  app::ClipboardResult<void> set_image(app::ClipboardImage image) override;

 private:
  std::shared_ptr<Contents> contents_;
};

// Dialogs that stay open until the test answers them. Like a platform's, each answer's callback
// runs on a thread of its own.
class HeldDialogs final : public app::Facility, public app::DialogFacility {
 public:
  std::string_view name() const override { return "dialog"; }
  Result<void> initialize(app::App&) override { return success(); }
  std::string_view page_script() const override { return ipc::dialog_page_script(); }
  void show(app::MessageDialog dialog, std::function<void(bool)> on_answer) override;

  // The `index`-th dialog shown, once it has been; a dialog titled "(no dialog shown)" when none
  // came within ten seconds.
  app::MessageDialog wait_for(std::size_t index);
  std::size_t count();
  // Answers the `index`-th dialog through the accept rule and waits until its callback has run.
  void answer(std::size_t index, app::DialogAnswer answer);
  void press(std::size_t index, std::string label);
  void close(std::size_t index);

 private:
  struct Shown {
    app::MessageDialog dialog;
    std::function<void(bool)> on_answer;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Shown> shown_;
};

// An opener that keeps every URL it is handed and opens nothing.
class RecordingOpener final : public app::Facility, public app::Opener {
 public:
  std::string_view name() const override { return "opener"; }
  Result<void> initialize(app::App&) override { return success(); }
  std::string_view page_script() const override { return ipc::opener_page_script(); }
  Result<void> open_url(const std::string& url) override;
  std::vector<std::string> opened();

 private:
  std::mutex mutex_;
  std::vector<std::string> opened_;
};

// The running instance of a process that is alone: later launches come from the test.
class LaunchRelay final : public app::Facility, public app::InstanceLock {
 public:
  LaunchRelay(app::SingleInstanceHandler handler, app::DeepLinkIntegration deep_link)
      : handler_(std::move(handler)), deep_link_(deep_link) {}

  std::string_view name() const override { return "single-instance"; }
  Result<void> initialize(app::App& app) override;
  void give_up() override { given_up_ = true; }

  // A later launch with this command line reaches the running instance, on the event-loop thread.
  void hand_over(std::vector<std::string> args, std::string cwd);

 private:
  app::SingleInstanceHandler handler_;
  app::DeepLinkIntegration deep_link_;
  std::optional<app::WeakApp> app_;
  std::atomic<bool> given_up_{false};
};

// URL schemes with the shared rules and no system to register them with.
class TestDeepLink final : public app::DeepLinkBase {
 public:
  explicit TestDeepLink(std::vector<std::string> command_line)
      : command_line_(std::move(command_line)) {}
  Result<void> register_all() override;
  int registrations() const { return registrations_; }

 protected:
  Result<void> check_settings(const app::DeepLinkSettings&) const override { return success(); }
  std::vector<std::string> process_command_line() const override { return command_line_; }

 private:
  std::vector<std::string> command_line_;
  std::atomic<int> registrations_{0};
};

}  // namespace fw::testing
