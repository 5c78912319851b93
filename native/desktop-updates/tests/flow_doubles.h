#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "framework/app/app.h"
#include "framework/app/dialog.h"
#include "framework/testing/test_app.h"
#include "native/desktop-updates/update_in_progress.h"
#include "native/desktop-updates/update_services.h"

namespace tolvan::testing {

using namespace std::chrono_literals;

using fw::testing::HeldDialogs;

// A dialog facility whose event loop is gone: nothing it is handed is shown or answered.
class UnreachableDialogs final : public fw::app::Facility, public fw::app::DialogFacility {
 public:
  std::string_view name() const override { return "dialog"; }
  fw::Result<void> initialize(fw::app::App&) override { return fw::success(); }
  void show(fw::app::MessageDialog, std::function<void(bool)>) override { ++handed_; }
  int handed() const { return handed_; }

 private:
  std::atomic<int> handed_{0};
};

// An application with the given update services and its own update flag, showing its dialogs
// through HeldDialogs or through `dialogs`.
class FlowApp {
 public:
  explicit FlowApp(UpdateServices services)
      : FlowApp(std::move(services), std::make_unique<HeldDialogs>()) {}
  FlowApp(UpdateServices services, std::unique_ptr<fw::app::Facility> dialogs) {
    dialogs_ = dynamic_cast<HeldDialogs*>(dialogs.get());
    test_app_.with_facility(std::move(dialogs))
        .with_state(std::make_shared<UpdateServices>(std::move(services)))
        .with_state(flag_);
    // Built here, on the test's thread, which becomes its event-loop thread.
    app_.emplace(test_app_.app());
  }
  fw::app::App app() const { return *app_; }
  HeldDialogs& dialogs() const { return *dialogs_; }
  bool in_progress() const { return flag_->held(); }
  // For a flow whose process would have ended, with the flag still set.
  void release() const { flag_->release(); }

 private:
  fw::testing::TestApp test_app_;
  std::shared_ptr<UpdateInProgress> flag_ = std::make_shared<UpdateInProgress>();
  std::optional<fw::app::App> app_;
  HeldDialogs* dialogs_;
};

// Polls `probe` until it holds or a time limit passes; the last answer.
inline bool eventually(const std::function<bool()>& probe) {
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!probe()) {
    if (std::chrono::steady_clock::now() > give_up)
      return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace tolvan::testing
