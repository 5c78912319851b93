#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

#include "framework/base/result.h"
#include "native/clipboard-core/clipboard_state.h"

namespace tolvan {

// The program's managed clipboard: a shared handle to one ClipboardState behind one lock. Copies
// share the state. A job that fails abnormally (throws) while it holds the lock breaks the
// clipboard for good: from then on every job gets "Clipboard unavailable".
class DesktopClipboard {
 public:
  explicit DesktopClipboard(SystemClipboardFactory make_system_clipboard)
      : shared_(std::make_shared<Shared>(std::move(make_system_clipboard))) {}

  // Runs `job(ClipboardState&)`, which returns a fw::Result, while holding the lock. Whatever
  // `job` throws passes on after the clipboard has been marked broken.
  template <class F>
  std::invoke_result_t<F&, ClipboardState&> with_state(F job) const {
    std::lock_guard lock(shared_->mutex);
    if (shared_->broken) {
      return fw::fail("Clipboard unavailable");
    }
    BreakOnUnwind guard(shared_->broken);
    return std::invoke(job, shared_->state);
  }

 private:
  struct Shared {
    explicit Shared(SystemClipboardFactory make) : state(std::move(make)) {}
    std::mutex mutex;
    bool broken = false;
    ClipboardState state;
  };

  // Sets the broken mark when destroyed by an exception thrown after it was made.
  class BreakOnUnwind {
   public:
    explicit BreakOnUnwind(bool& broken)
        : broken_(broken), exceptions_(std::uncaught_exceptions()) {}
    ~BreakOnUnwind() {
      if (std::uncaught_exceptions() > exceptions_) {
        broken_ = true;
      }
    }
    BreakOnUnwind(const BreakOnUnwind&) = delete;
    BreakOnUnwind& operator=(const BreakOnUnwind&) = delete;

   private:
    bool& broken_;
    int exceptions_;
  };

  std::shared_ptr<Shared> shared_;
};

}  // namespace tolvan
