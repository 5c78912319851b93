#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "framework/app/builder.h"
#include "framework/testing/test_backend.h"

namespace fw::testing {

// An application for a test, built on the test back end on first use. The thread that builds it
// becomes its event-loop thread; the test turns the loop through backend(). At most one lives at
// a time, as in a program.
class TestApp {
 public:
  explicit TestApp(std::vector<std::string> command_line = {"/test/app"});
  ~TestApp();
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  TestApp& with_config(app::Config config);
  TestApp& with_context(app::Context context);
  // Window `label` of the configuration, created at build time: `window` itself when given, a
  // headless window otherwise.
  TestApp& with_window(std::string label, app::WindowHandle window = nullptr);
  TestApp& with_facility(std::unique_ptr<app::Facility> facility);
  TestApp& with_invoke_handler(app::InvokeHandler handler);
  TestApp& with_setup(app::SetupHook hook);
  template <class T>
  TestApp& with_state(std::shared_ptr<T> state) {
    builder_->manage(std::move(state));
    return *this;
  }

  // The application; builds it on the first call and fails the test when that fails.
  app::App app();
  // The error of building, for tests of what fails.
  Result<app::App> build();
  TestBackend& backend() { return *backend_; }

 private:
  TestBackend* backend_;
  std::optional<app::Builder> builder_;
  app::Context context_;
  std::vector<std::string> windows_;
  std::optional<app::App> app_;
};

}  // namespace fw::testing
