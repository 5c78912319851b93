#pragma once

#include <memory>
#include <typeindex>

#include "framework/app/app.h"
#include "framework/app/context.h"
#include "framework/app/hooks.h"
#include "framework/app/platform.h"

namespace fw::app {

class Backend;

// Collects what the application is made of, then builds it on one back end.
class Builder {
 public:
  explicit Builder(std::unique_ptr<Backend> backend);

  // The platform the application is built on, for its facilities.
  Platform& platform();

  // Facilities start in the order of adding; a later one under the same name replaces an earlier.
  Builder& facility(std::unique_ptr<Facility> facility);
  // Runs once on the event-loop thread when the loop is first ready. An error is fatal.
  Builder& setup(SetupHook hook);
  // Handles page calls to the program's own commands; false means "no such command".
  Builder& invoke_handler(InvokeHandler handler);

  template <class T>
  Builder& manage(std::shared_ptr<T> state) {
    return manage(std::type_index(typeid(T)), std::move(state));
  }

  // Creates the event loop on the calling thread, which becomes the event-loop thread, and starts
  // the facilities. The error text is a developer rendering that names the failure's kind.
  Result<App> build(Context context) &&;

 private:
  Builder& manage(std::type_index type, std::shared_ptr<void> state);

  std::shared_ptr<AppCore> core_;
};

// Hands the thread to the event loop; never returns.
[[noreturn]] void run(App app);

}  // namespace fw::app
