/*
 * Builds a framework application on the test back end, lazily. The with_ methods feed the builder
 * or collect window labels. The first build consumes the builder, stores the App and creates each
 * collected window through the App's window builder. Later builds return the stored App, or an
 * error once a failed build has used up the builder.
 */
#include "framework/testing/test_app.h"

#include <gtest/gtest.h>

#include "framework/app/internal/loop_thread.h"
#include "framework/app/window_builder.h"

namespace fw::testing {

TestApp::TestApp(std::vector<std::string> command_line) {
  auto backend = std::make_unique<TestBackend>(std::move(command_line));
  // The pointer is taken before ownership moves into the builder, so backend() and with_window can
  // still reach the back end.
  backend_ = backend.get();
  builder_.emplace(std::move(backend));
}

TestApp::~TestApp() {
  // Building makes the back end's loop the event loop, whether or not the build succeeds; the
  // application may outlive the test in the handlers that hold it.
  if (!builder_)
    app::loop_thread::detach(backend_);
}

TestApp& TestApp::with_config(app::Config config) {
  context_.config = std::move(config);
  return *this;
}

TestApp& TestApp::with_context(app::Context context) {
  context_ = std::move(context);
  return *this;
}

TestApp& TestApp::with_window(std::string label, app::WindowHandle window) {
  // When no window is given, only the label is kept, and the back end creates a headless window
  // for it at build time.
  if (window)
    backend_->adopt_window(label, std::move(window));
  windows_.push_back(std::move(label));
  return *this;
}

TestApp& TestApp::with_facility(std::unique_ptr<app::Facility> facility) {
  builder_->facility(std::move(facility));
  return *this;
}

TestApp& TestApp::with_invoke_handler(app::InvokeHandler handler) {
  builder_->invoke_handler(std::move(handler));
  return *this;
}

TestApp& TestApp::with_setup(app::SetupHook hook) {
  builder_->setup(std::move(hook));
  return *this;
}

Result<app::App> TestApp::build() {
  if (app_)
    return *app_;
  if (!builder_)
    return fail("the test application failed to build before");
  auto built = std::move(*builder_).build(std::move(context_));
  // The builder is reset before the result is checked, so a failed build cannot be retried and
  // every later call reports the earlier failure.
  builder_.reset();
  FW_TRY(app::App app, std::move(built));
  app_ = app;
  for (const std::string& label : windows_) {
    app::WindowConfig config;
    config.label = label;
    FW_TRY(auto builder, app.window_builder(config));
    FW_CHECK(builder.build());
  }
  return app;
}

app::App TestApp::app() {
  auto built = build();
  if (!built) {
    ADD_FAILURE() << "the test application was not built: " << built.error();
    // Aborts because the caller expects an App and there is none to return.
    std::abort();
  }
  return *built;
}

}  // namespace fw::testing
