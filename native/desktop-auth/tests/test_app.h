#pragma once

#include <memory>
#include <string>

#include "framework/app/app.h"
#include "framework/app/app_core.h"
#include "framework/app/facility.h"
#include "framework/app/window.h"

namespace tolvan::testing {

// An application handle over a core that holds only the given windows and facilities.
class TestApp {
 public:
  TestApp() : core_(std::make_shared<fw::app::AppCore>()) {}

  TestApp& with_window(std::string label, fw::app::WindowHandle window) {
    core_->windows.emplace(std::move(label), std::move(window));
    return *this;
  }
  TestApp& with_facility(std::unique_ptr<fw::app::Facility> facility) {
    core_->facilities.push_back(std::move(facility));
    return *this;
  }
  fw::app::App app() const { return fw::app::App(core_); }

 private:
  std::shared_ptr<fw::app::AppCore> core_;
};

}  // namespace tolvan::testing
