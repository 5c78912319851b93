#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "framework/runtime/join_handle.h"

namespace fw::runtime {

struct RuntimeOptions {
  // Threads of the worker pool; 0 means one per processor (at least two).
  std::size_t worker_threads = 0;
  // The blocking pool starts a thread whenever a job finds no idle one, up to this many.
  std::size_t max_blocking_threads = 512;
  // An idle blocking thread ends after this long without work.
  std::chrono::milliseconds blocking_keep_alive{10'000};
};

// Two pools of threads: workers for short tasks (page commands, update tasks, timers) and a
// blocking pool for jobs that wait on the system (clipboard, processes). Tasks of both share one
// numbering.
class Runtime {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Runtime(RuntimeOptions options = {});
  // Cancels the tasks that have not started (timers included) and waits for the running ones and
  // for every thread to end. Never destroy a runtime from one of its own threads.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The process-wide runtime, started on first use. It is never shut down: its threads are not
  // joined at exit, and the process may end with tasks running.
  static Runtime& global();

  std::size_t worker_threads() const;

  // Runs `fn` on a worker thread.
  template <class F>
  JoinHandle<std::invoke_result_t<F&>> spawn(F fn) {
    auto [handle, job] = make_task(std::move(fn));
    submit_worker(std::move(job));
    return std::move(handle);
  }

  // Runs `fn` on a thread of the blocking pool.
  template <class F>
  JoinHandle<std::invoke_result_t<F&>> spawn_blocking(F fn) {
    auto [handle, job] = make_task(std::move(fn));
    submit_blocking(std::move(job));
    return std::move(handle);
  }

  // Runs `fn` on a worker thread once `delay` has passed on the monotonic clock.
  template <class F>
  JoinHandle<std::invoke_result_t<F&>> run_after(Clock::duration delay, F fn) {
    auto [handle, job] = make_task(std::move(fn));
    submit_timer(Clock::now() + delay, std::move(job));
    return std::move(handle);
  }

 private:
  template <class F>
  auto make_task(F fn) {
    using T = std::invoke_result_t<F&>;
    static_assert(!std::is_reference_v<T>, "a task returns a value");
    auto state = std::make_shared<detail::TaskState<T>>(next_id(), core_);
    auto job = std::make_unique<detail::TaskJob<T, F>>(state, std::move(fn));
    return std::pair(JoinHandle<T>(std::move(state)), std::move(job));
  }

  TaskId next_id();
  void submit_worker(std::unique_ptr<detail::Job> job);
  void submit_blocking(std::unique_ptr<detail::Job> job);
  void submit_timer(Clock::time_point when, std::unique_ptr<detail::Job> job);

  std::shared_ptr<detail::Core> core_;
  std::size_t workers_;
};

// The same operations on Runtime::global().
template <class F>
auto spawn(F fn) {
  return Runtime::global().spawn(std::move(fn));
}

template <class F>
auto spawn_blocking(F fn) {
  return Runtime::global().spawn_blocking(std::move(fn));
}

template <class F>
auto run_after(Runtime::Clock::duration delay, F fn) {
  return Runtime::global().run_after(delay, std::move(fn));
}

}  // namespace fw::runtime
