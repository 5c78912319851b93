#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "framework/base/result.h"
#include "framework/runtime/job.h"
#include "framework/runtime/task_failure.h"

namespace fw::runtime {

namespace detail {

// What receives a task's result once the task has ended.
template <class T>
class Continuation {
 public:
  virtual ~Continuation() = default;
  virtual void operator()(Result<T> result) = 0;
};

template <class T, class F>
class ContinuationOf final : public Continuation<T> {
 public:
  explicit ContinuationOf(F fn) : fn_(std::move(fn)) {}
  void operator()(Result<T> result) override { std::invoke(fn_, std::move(result)); }

 private:
  F fn_;
};

// Runs a continuation with its result on a worker. A continuation is never dropped: when the
// runtime shuts down it runs on the thread that cancels it.
template <class T>
class ContinuationJob final : public Job {
 public:
  ContinuationJob(std::unique_ptr<Continuation<T>> continuation, Result<T> result)
      : continuation_(std::move(continuation)), result_(std::move(result)) {}
  void run() override { (*continuation_)(std::move(*result_)); }
  void cancel() override { run(); }

 private:
  std::unique_ptr<Continuation<T>> continuation_;
  std::optional<Result<T>> result_;
};

// The state a task shares with its join handle.
template <class T>
class TaskState {
 public:
  TaskState(TaskId id, std::shared_ptr<Core> core) : id_(id), core_(std::move(core)) {}

  TaskId id() const { return id_; }

  // Moves the task from scheduled to running; false when it has already ended (cancelled).
  bool begin() {
    std::lock_guard lock(mutex_);
    if (stage_ != Stage::Scheduled) {
      return false;
    }
    stage_ = Stage::Running;
    return true;
  }

  void finish(Result<T> result) {
    std::unique_lock lock(mutex_);
    deliver(lock, std::move(result));
  }

  // Ends a task that has not started with the cancelled result; no effect once it has started.
  void cancel() {
    std::unique_lock lock(mutex_);
    if (stage_ == Stage::Scheduled) {
      deliver(lock, fail(cancelled_text(id_)));
    }
  }

  void set_continuation(std::unique_ptr<Continuation<T>> continuation) {
    std::unique_lock lock(mutex_);
    if (stage_ != Stage::Finished) {
      continuation_ = std::move(continuation);
      return;
    }
    Result<T> result = std::move(*result_);
    result_.reset();
    lock.unlock();
    post_to_workers(
        *core_, std::make_unique<ContinuationJob<T>>(std::move(continuation), std::move(result)));
  }

  Result<T> wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return stage_ == Stage::Finished; });
    Result<T> result = std::move(*result_);
    result_.reset();
    return result;
  }

 private:
  enum class Stage { Scheduled, Running, Finished };

  void deliver(std::unique_lock<std::mutex>& lock, Result<T> result) {
    stage_ = Stage::Finished;
    if (continuation_ == nullptr) {
      result_.emplace(std::move(result));
      lock.unlock();
      finished_.notify_all();
      return;
    }
    std::unique_ptr<Continuation<T>> continuation = std::move(continuation_);
    lock.unlock();
    post_to_workers(
        *core_, std::make_unique<ContinuationJob<T>>(std::move(continuation), std::move(result)));
  }

  const TaskId id_;
  const std::shared_ptr<Core> core_;
  std::mutex mutex_;
  std::condition_variable finished_;
  Stage stage_ = Stage::Scheduled;
  std::optional<Result<T>> result_;
  std::unique_ptr<Continuation<T>> continuation_;
};

// Calls `fn`, turning anything it throws into the task's panicked result.
template <class T, class F>
Result<T> run_catching(F& fn, TaskId id) {
  try {
    if constexpr (std::is_void_v<T>) {
      std::invoke(fn);
      return success();
    } else {
      return Result<T>(std::invoke(fn));
    }
  } catch (...) {
    return fail(panicked_text(id, std::current_exception()));
  }
}

template <class T, class F>
class TaskJob final : public Job {
 public:
  TaskJob(std::shared_ptr<TaskState<T>> state, F fn)
      : state_(std::move(state)), fn_(std::in_place, std::move(fn)) {}

  void run() override {
    if (!state_->begin()) {
      return;
    }
    Result<T> result = run_catching<T>(*fn_, state_->id());
    // What the job captured is released before anyone hears of its end.
    fn_.reset();
    state_->finish(std::move(result));
  }
  void cancel() override { state_->cancel(); }

 private:
  std::shared_ptr<TaskState<T>> state_;
  std::optional<F> fn_;
};

}  // namespace detail

// The handle of a spawned task. Dropping it detaches the task, which runs on regardless.
// A task ends with its function's value, or with the error text "task N panicked..." when the
// function threw, or "task N was cancelled" when the runtime dropped it before it started.
template <class T>
class JoinHandle {
 public:
  explicit JoinHandle(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
  // One owner awaits a task: the handle moves but does not copy.
  JoinHandle(JoinHandle&&) noexcept = default;
  JoinHandle& operator=(JoinHandle&&) noexcept = default;
  JoinHandle(const JoinHandle&) = delete;
  JoinHandle& operator=(const JoinHandle&) = delete;

  TaskId id() const { return state_->id(); }

  // Calls `done(Result<T>)` on a worker thread once the task has ended (at once, queued, when it
  // already has). Waits without holding any thread. `done` must not throw.
  template <class F>
  void then(F done) && {
    static_assert(std::is_invocable_v<F&, Result<T>>, "then() takes a callable of Result<T>");
    auto state = std::move(state_);
    state->set_continuation(std::make_unique<detail::ContinuationOf<T, F>>(std::move(done)));
  }

  // Blocks the calling thread until the task has ended. Never call it on a worker thread: use
  // then() there.
  Result<T> join() && {
    auto state = std::move(state_);
    return state->wait();
  }

  // Cancels the task if it has not started yet; a task already running runs to its end.
  void abort() const { state_->cancel(); }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace fw::runtime
