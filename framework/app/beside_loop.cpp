/*
 * Lends the calling thread to a back end's event loop while a body runs on a second thread,
 * without building an application.
 */
#include "framework/app/beside_loop.h"

#include <thread>

#include "framework/app/internal/loop_thread.h"
#include "framework/app/main_thread.h"

namespace fw::app {

Result<int> run_beside_event_loop(Backend& backend, std::function<int()> body) {
  static const Context no_application;
  FW_CHECK(backend.init_event_loop(no_application));
  loop_thread::attach(backend);
  int result = 1;
  std::thread runner;
  // Starting the runner from a queued job means the body begins only once the loop turns, and its
  // end queues the quit onto the loop's thread.
  post_to_main([&] {
    runner = std::thread([&] {
      result = body();
      post_to_main([&backend] { backend.quit_event_loop(); });
    });
  });
  backend.run_event_loop();
  loop_thread::detach(&backend);
  runner.join();
  return result;
}

}  // namespace fw::app
