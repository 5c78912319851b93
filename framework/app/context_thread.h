#pragma once

#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "framework/os/thread.h"

namespace fw::app {

// How a thread run by `run_on_thread` ended.
template <class T>
struct ThreadOutcome {
  std::optional<T> value;          // the body's result when it returned
  std::optional<int> start_errno;  // the system's error code when the thread could not be started
};

// Runs `body` on a new thread with exactly `stack_size` bytes of stack and waits for it. A body
// that throws writes its own fatal-error report line and yields an empty outcome.
template <class T>
ThreadOutcome<T> run_on_thread(const char* name, std::size_t stack_size, std::function<T()> body) {
  std::optional<T> value;
  auto thread = os::Thread::start(name, stack_size, [&value, &body, name] {
    try {
      value.emplace(body());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "thread '%s' failed: %s\n", name, e.what());
    } catch (...) {
      std::fprintf(stderr, "thread '%s' failed\n", name);
    }
  });
  if (!thread)
    return {std::nullopt, thread.error().code};
  thread->join();
  return {std::move(value), std::nullopt};
}

}  // namespace fw::app
