#pragma once

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "framework/app/fatal.h"
#include "framework/base/os_error.h"

namespace fw::app {

// How a thread run by `run_on_thread` ended.
template <class T>
struct ThreadOutcome {
  std::optional<T> value;          // the body's result when it returned
  std::optional<int> start_errno;  // set when the thread could not be started
};

// Runs `body` on a new thread with exactly `stack_size` bytes of stack and waits for it. A body
// that throws writes its own fatal-error report line and yields an empty outcome.
template <class T>
ThreadOutcome<T> run_on_thread(const char* name, std::size_t stack_size, std::function<T()> body) {
  struct Job {
    const char* name;
    std::function<T()> body;
    std::optional<T> value;
  } job{name, std::move(body), std::nullopt};

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread{};
  if (rc == 0) {
    rc = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
          auto* job = static_cast<Job*>(arg);
          pthread_setname_np(pthread_self(), job->name);
          try {
            job->value.emplace(job->body());
          } catch (const std::exception& e) {
            std::fprintf(stderr, "thread '%s' failed: %s\n", job->name, e.what());
          } catch (...) {
            std::fprintf(stderr, "thread '%s' failed\n", job->name);
          }
          return nullptr;
        },
        &job);
  }
  pthread_attr_destroy(&attr);
  if (rc != 0)
    return {std::nullopt, rc};
  pthread_join(thread, nullptr);
  return {std::move(job.value), std::nullopt};
}

}  // namespace fw::app
