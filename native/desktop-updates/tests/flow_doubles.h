#pragma once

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
#include "framework/testing/test_app.h"
#include "native/desktop-updates/update_services.h"

namespace tolvan::testing {

using namespace std::chrono_literals;

using fw::testing::HeldDialogs;

// An application with HeldDialogs and the given update services.
class FlowApp {
 public:
  explicit FlowApp(UpdateServices services) {
    auto dialogs = std::make_unique<HeldDialogs>();
    dialogs_ = dialogs.get();
    test_app_.with_facility(std::move(dialogs))
        .with_state(std::make_shared<UpdateServices>(std::move(services)));
    // Built here, on the test's thread, which becomes its event-loop thread.
    app_.emplace(test_app_.app());
  }
  fw::app::App app() const { return *app_; }
  HeldDialogs& dialogs() const { return *dialogs_; }

 private:
  fw::testing::TestApp test_app_;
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
