#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/app/facility.h"
#include "framework/app/opener.h"
#include "framework/app/window.h"
#include "framework/url/url.h"

namespace tolvan::testing {

// A web-view window that records every call in order. It shows `page` (nothing: reading the URL
// fails) and can be made to fail its window operations.
class RecordingWindow : public fw::app::WebViewWindow {
 public:
  explicit RecordingWindow(std::optional<std::string> page, bool fail_window_operations = false)
      : page_(std::move(page)), fail_(fail_window_operations) {}

  // Reading the URL is a const operation that is recorded too.
  mutable std::vector<std::string> calls;
  std::vector<std::string> scripts;

  const std::string& label() const override { return label_; }
  fw::Result<fw::url::Url> current_url() const override {
    calls.push_back("current_url");
    if (!page_) {
      return fw::fail("the web view has no page");
    }
    return fw::url::Url::parse(*page_);
  }
  fw::Result<void> evaluate_script(std::string script) override {
    calls.push_back("evaluate_script");
    scripts.push_back(std::move(script));
    return {};
  }
  fw::Result<void> unminimize() override { return record("unminimize"); }
  fw::Result<void> show() override { return record("show"); }
  fw::Result<void> set_focus() override { return record("set_focus"); }
  fw::Result<void> minimize() override { return record("minimize"); }
  fw::Result<void> close() override { return record("close"); }

 private:
  fw::Result<void> record(std::string call) {
    calls.push_back(std::move(call));
    if (fail_) {
      return fw::fail("window operation failed");
    }
    return {};
  }

  std::string label_ = "main";
  std::optional<std::string> page_;
  bool fail_;
};

// An opener facility that keeps each URL it is handed and answers with `error` when one is set.
class RecordingOpener : public fw::app::Facility, public fw::app::Opener {
 public:
  explicit RecordingOpener(std::optional<std::string> error = std::nullopt)
      : error_(std::move(error)) {}

  std::vector<std::string> opened;

  std::string_view name() const override { return "opener"; }
  fw::Result<void> initialize(fw::app::App&) override { return {}; }

  fw::Result<void> open_url(const std::string& url) override {
    opened.push_back(url);
    if (error_) {
      return fw::fail(*error_);
    }
    return {};
  }

 private:
  std::optional<std::string> error_;
};

// `text` with every "{service}" replaced by the service domain and "{console}" by the console host.
std::string with_endpoints(std::string text);

// Parses `text` or fails the calling test.
fw::url::Url parsed(const std::string& text);

}  // namespace tolvan::testing
