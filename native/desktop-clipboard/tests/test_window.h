/*
 * The window returns exactly the label and address result it was constructed with, a failure
 * included, and every action on it reports success without doing anything. A test of the gate can
 * therefore vary only what the window reports.
 */
#pragma once

#include <string>

#include "framework/app/window.h"

namespace tolvan::test_support {

// A web-view window whose label and current address the test sets.
class TestWindow : public fw::app::WebViewWindow {
 public:
  TestWindow(std::string label, fw::Result<fw::url::Url> url)
      : label_(std::move(label)), url_(std::move(url)) {}

  const std::string& label() const override { return label_; }
  // Returns a copy of the stored result, so a window built from a failure fails on every call.
  fw::Result<fw::url::Url> current_url() const override { return url_; }
  fw::Result<void> evaluate_script(std::string) override { return fw::success(); }
  fw::Result<void> unminimize() override { return fw::success(); }
  fw::Result<void> show() override { return fw::success(); }
  fw::Result<void> set_focus() override { return fw::success(); }
  fw::Result<void> minimize() override { return fw::success(); }
  fw::Result<void> close() override { return fw::success(); }

 private:
  std::string label_;
  fw::Result<fw::url::Url> url_;
};

}  // namespace tolvan::test_support
