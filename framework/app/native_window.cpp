/*
 * Implements the thread-hopping part of every back end's window. Each public operation wraps its
 * platform hook in a job that holds a shared pointer to the window and runs on the event-loop
 * thread. The job checks is_open there first, so a closed window answers with the one shared error
 * instead of reaching the hook.
 */
#include "framework/app/native_window.h"

#include "framework/app/main_thread.h"

namespace fw::app {
namespace {

const Error window_closed{"the window is closed"};

}  // namespace

Result<url::Url> NativeWindow::current_url() const {
  return call_on_main([self = shared_from_this()]() -> Result<url::Url> {
    if (!self->is_open())
      return window_closed;
    return self->current_url_on_loop();
  });
}

Result<void> NativeWindow::evaluate_script(std::string script) {
  // The job owns a reference to the window, so a queued script still finds the window alive when
  // every other owner has let go.
  auto evaluate = [self = shared_from_this(), script = std::move(script)] {
    if (self->is_open())
      self->evaluate_script_on_loop(script);
  };
  if (on_main_thread()) {
    evaluate();
  } else {
    // Off the loop the script is only queued; the result is success even when no loop takes the
    // job and it is dropped.
    post_to_main(std::move(evaluate));
  }
  return success();
}

Result<void> NativeWindow::act_on_loop(Result<void> (NativeWindow::*hook)()) {
  // Waits up to kWindowCallLimit; the pointer to member lets the five window operations share this
  // one path.
  return call_on_main([self = shared_from_this(), hook]() -> Result<void> {
    if (!self->is_open())
      return window_closed;
    return ((*self).*hook)();
  });
}

Result<void> NativeWindow::unminimize() {
  return act_on_loop(&NativeWindow::unminimize_on_loop);
}

Result<void> NativeWindow::show() {
  return act_on_loop(&NativeWindow::show_on_loop);
}

Result<void> NativeWindow::set_focus() {
  return act_on_loop(&NativeWindow::set_focus_on_loop);
}

Result<void> NativeWindow::minimize() {
  return act_on_loop(&NativeWindow::minimize_on_loop);
}

Result<void> NativeWindow::close() {
  return act_on_loop(&NativeWindow::close_on_loop);
}

}  // namespace fw::app
