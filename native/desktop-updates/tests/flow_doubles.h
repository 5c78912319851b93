#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "framework/app/app.h"
#include "framework/app/app_core.h"
#include "framework/app/dialog.h"
#include "framework/app/facility.h"
#include "native/desktop-updates/update_services.h"

namespace tolvan::testing {

using namespace std::chrono_literals;

// A dialog facility that keeps every request open until the test answers it. Like the real one,
// it answers on a thread of its own.
class HeldDialogs final : public fw::app::Facility, public fw::app::DialogFacility {
 public:
  std::string_view name() const override { return "dialog"; }
  fw::Result<void> initialize(fw::app::App&) override { return fw::success(); }

  void show(fw::app::MessageDialog dialog, std::function<void(bool)> on_answer) override {
    std::lock_guard lock(mutex_);
    shown_.push_back({std::move(dialog), std::move(on_answer)});
    changed_.notify_all();
  }

  // The `index`-th dialog shown, once it has been (the test fails after a time limit).
  fw::app::MessageDialog wait_for(std::size_t index) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, 10s, [&] { return shown_.size() > index; }))
      return {"(no dialog shown)", "", fw::app::MessageDialog::Kind::Info, std::nullopt};
    return shown_[index].dialog;
  }

  std::size_t count() {
    std::lock_guard lock(mutex_);
    return shown_.size();
  }

  // Answers the `index`-th dialog with `answer` through the accept rule, and waits until its
  // callback has run.
  void answer(std::size_t index, fw::app::DialogAnswer answer) {
    wait_for(index);
    std::function<void(bool)> callback;
    bool accepted = false;
    {
      std::lock_guard lock(mutex_);
      callback = std::move(shown_[index].on_answer);
      accepted = fw::app::is_accepted(shown_[index].dialog, answer);
    }
    std::thread([&] { callback(accepted); }).join();
  }

  void press(std::size_t index, std::string label) {
    answer(index, {fw::app::DialogAnswer::Kind::Custom, std::move(label)});
  }
  void close(std::size_t index) { answer(index, {fw::app::DialogAnswer::Kind::Closed, {}}); }

 private:
  struct Shown {
    fw::app::MessageDialog dialog;
    std::function<void(bool)> on_answer;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Shown> shown_;
};

// An application with HeldDialogs and the given update services.
class FlowApp {
 public:
  explicit FlowApp(UpdateServices services) : core_(std::make_shared<fw::app::AppCore>()) {
    core_->self = core_;
    auto dialogs = std::make_unique<HeldDialogs>();
    dialogs_ = dialogs.get();
    core_->facilities.push_back(std::move(dialogs));
    core_->states.emplace(std::type_index(typeid(UpdateServices)),
                          std::make_shared<UpdateServices>(std::move(services)));
  }
  fw::app::App app() const { return fw::app::App(core_); }
  HeldDialogs& dialogs() const { return *dialogs_; }

 private:
  std::shared_ptr<fw::app::AppCore> core_;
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
