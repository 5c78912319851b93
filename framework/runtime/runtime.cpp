/*
 * Runs jobs on two thread pools that share one mutex: a fixed worker pool that also fires due
 * timers, and a blocking pool that starts threads on demand and lets them end after an idle
 * keep-alive. Jobs pass from the submit methods into a queue or the timer heap, and a thread takes
 * each one off and runs it with the lock released. Once `stopping_` is set, submissions cancel
 * their job instead of queuing it. Each thread holds a `shared_ptr` to Core and is counted in
 * `live_threads_`, so `shut_down` can wait on `all_left_` until every thread has exited.
 */
#include "framework/runtime/runtime.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fw::runtime {
namespace detail {

// The pools behind a Runtime. Every thread holds a reference, so the last thread to leave may be
// the one that frees it.
class Core : public std::enable_shared_from_this<Core> {
 public:
  using Clock = Runtime::Clock;

  // A limit of 0 becomes 1, because with 0 the check in `submit_blocking` would never start a
  // thread and queued blocking jobs would never run.
  explicit Core(const RuntimeOptions& options)
      : max_blocking_threads_(std::max<std::size_t>(1, options.max_blocking_threads)),
        blocking_keep_alive_(options.blocking_keep_alive) {}

  void start_workers(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      // Counted before launch, so `shut_down` cannot see zero while this worker is still starting.
      ++live_threads_;
      // Detached and never joined: the captured `shared_ptr` keeps Core alive, and `leave` reports
      // the exit.
      std::thread([self = shared_from_this()] { self->worker_loop(); }).detach();
    }
  }

  // `fetch_add` returns the old value, so ids start at the initial 1. Relaxed order is enough
  // because only the counter's own sequence matters.
  TaskId next_id() { return next_id_.fetch_add(1, std::memory_order_relaxed); }

  void submit_worker(std::unique_ptr<Job> job) {
    // The job is passed by reference, so on refusal it is still here to be cancelled.
    if (!enqueue_unless_stopping(worker_queue_, job)) {
      job->cancel();
      return;
    }
    workers_wake_.notify_one();
  }

  void submit_timer(Clock::time_point when, std::unique_ptr<Job> job) {
    std::unique_lock lock(mutex_);
    if (stopping_) {
      lock.unlock();
      job->cancel();
      return;
    }
    // `seq` breaks ties between equal deadlines.
    timers_.push_back(Timer{when, next_timer_seq_++, std::move(job)});
    // The heap is ordered by `Timer::later`, so `front()` is the earliest timer.
    std::push_heap(timers_.begin(), timers_.end(), Timer::later);
    lock.unlock();
    // The new timer may be due before the one an idle worker waits for.
    workers_wake_.notify_one();
  }

  void submit_blocking(std::unique_ptr<Job> job) {
    std::unique_lock lock(mutex_);
    if (stopping_) {
      lock.unlock();
      job->cancel();
      return;
    }
    blocking_queue_.push_back(std::move(job));
    // Each queued job is owed an idle thread; when there are fewer, start one.
    if (blocking_queue_.size() <= blocking_idle_ || blocking_threads_ >= max_blocking_threads_) {
      lock.unlock();
      blocking_wake_.notify_one();
      return;
    }
    // Counted under the lock before the thread exists, so a concurrent submit already sees it.
    // With max 1: the first job starts a thread, and a second job sees 1 >= 1 and only notifies.
    ++blocking_threads_;
    ++live_threads_;
    lock.unlock();
    try {
      std::thread([self = shared_from_this()] { self->blocking_loop(); }).detach();
    } catch (const std::system_error&) {
      lock.lock();
      --blocking_threads_;
      --live_threads_;
      // With no thread left to run them, the queued jobs are dropped unrun.
      std::deque<std::unique_ptr<Job>> unrun;
      // While another blocking thread remains, it will drain the queue, so the jobs are dropped
      // only when none is left.
      if (blocking_threads_ == 0) {
        unrun.swap(blocking_queue_);
      }
      lock.unlock();
      for (auto& dropped : unrun) {
        dropped->cancel();
      }
    }
  }

  // Stops taking work, cancels everything queued and waits until every thread has left.
  void shut_down() {
    std::vector<std::unique_ptr<Job>> unrun;
    {
      std::lock_guard lock(mutex_);
      // Set before the queues are emptied, so any later submit cancels its job instead of queuing
      // it.
      stopping_ = true;
      for (auto* queue : {&worker_queue_, &blocking_queue_}) {
        for (auto& job : *queue) {
          unrun.push_back(std::move(job));
        }
        queue->clear();
      }
      for (auto& timer : timers_) {
        unrun.push_back(std::move(timer.job));
      }
      timers_.clear();
    }
    // Idle threads must wake to see `stopping_`, or the wait below would never end.
    workers_wake_.notify_all();
    blocking_wake_.notify_all();
    // Cancelled after the lock is released, so `cancel()` never runs while `mutex_` is held.
    for (auto& job : unrun) {
      job->cancel();
    }
    std::unique_lock lock(mutex_);
    // A thread leaves only after its current `run_one` returns, so running jobs finish before this
    // returns.
    all_left_.wait(lock, [this] { return live_threads_ == 0; });
  }

 private:
  struct Timer {
    Clock::time_point when;
    std::uint64_t seq;
    std::unique_ptr<Job> job;
    // Heap order: the earliest deadline on top, ties in order of arming.
    static bool later(const Timer& a, const Timer& b) {
      // Equal deadlines with seq 3 and 5: `later(5, 3)` is true, so seq 3 stays on top.
      return a.when != b.when ? a.when > b.when : a.seq > b.seq;
    }
  };

  void worker_loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      // Due timers join the back of the worker queue and run like any other job.
      move_due_timers(Clock::now());
      if (!worker_queue_.empty()) {
        run_one(lock, worker_queue_);
      } else if (timers_.empty()) {
        workers_wake_.wait(lock);
      } else {
        // Any wakeup, whether a notify, a spurious one or the deadline, only loops back and
        // re-checks.
        workers_wake_.wait_until(lock, timers_.front().when);
      }
    }
    leave(lock);
  }

  void blocking_loop() {
    std::unique_lock lock(mutex_);
    while (true) {
      // The queue is checked before `stopping_`, so jobs already queued are still run.
      if (!blocking_queue_.empty()) {
        run_one(lock, blocking_queue_);
        continue;
      }
      if (stopping_) {
        break;
      }
      // `submit_blocking` compares this count with the queue length to decide whether a new thread
      // is needed.
      ++blocking_idle_;
      // Returns false only on a timeout with no work and not stopping, which ends the thread after
      // the keep-alive.
      bool has_work = blocking_wake_.wait_for(
          lock, blocking_keep_alive_, [this] { return stopping_ || !blocking_queue_.empty(); });
      --blocking_idle_;
      if (!has_work) {
        break;
      }
    }
    --blocking_threads_;
    leave(lock);
  }

  // Runs the front job of `queue` with the lock released.
  void run_one(std::unique_lock<std::mutex>& lock, std::deque<std::unique_ptr<Job>>& queue) {
    std::unique_ptr<Job> job = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    // Running without the lock lets other threads submit and dequeue meanwhile.
    job->run();
    // The job is destroyed before relocking, so its destructor also runs outside `mutex_`.
    job.reset();
    lock.lock();
  }

  // Queues `job` and returns true, or leaves it with the caller and returns false once stopping.
  bool enqueue_unless_stopping(std::deque<std::unique_ptr<Job>>& queue, std::unique_ptr<Job>& job) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      return false;
    }
    queue.push_back(std::move(job));
    return true;
  }

  void move_due_timers(Clock::time_point now) {
    while (!timers_.empty() && timers_.front().when <= now) {
      // `pop_heap` moves the earliest timer to the back, where it is taken out.
      std::pop_heap(timers_.begin(), timers_.end(), Timer::later);
      worker_queue_.push_back(std::move(timers_.back().job));
      timers_.pop_back();
    }
  }

  // Must be called with the lock held. The last thread to leave wakes `shut_down`.
  void leave(std::unique_lock<std::mutex>& lock) {
    if (--live_threads_ == 0) {
      all_left_.notify_all();
    }
    lock.unlock();
  }

  const std::size_t max_blocking_threads_;
  const std::chrono::milliseconds blocking_keep_alive_;
  std::atomic<TaskId> next_id_{1};

  std::mutex mutex_;
  std::condition_variable workers_wake_;
  std::condition_variable blocking_wake_;
  std::condition_variable all_left_;
  bool stopping_ = false;
  std::size_t live_threads_ = 0;
  std::deque<std::unique_ptr<Job>> worker_queue_;
  std::vector<Timer> timers_;
  std::uint64_t next_timer_seq_ = 0;
  std::deque<std::unique_ptr<Job>> blocking_queue_;
  std::size_t blocking_threads_ = 0;
  // Blocking threads currently waiting in `wait_for`.
  std::size_t blocking_idle_ = 0;
};

void post_to_workers(Core& core, std::unique_ptr<Job> job) {
  core.submit_worker(std::move(job));
}

}  // namespace detail

namespace {

std::size_t worker_count(const RuntimeOptions& options) {
  if (options.worker_threads != 0) {
    return options.worker_threads;
  }
  // `hardware_concurrency` may return 0, so the result is at least 2.
  return std::max(2u, std::thread::hardware_concurrency());
}

}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : core_(std::make_shared<detail::Core>(options)), workers_(worker_count(options)) {
  core_->start_workers(workers_);
}

Runtime::~Runtime() {
  // Blocks until every thread has left, which is why it must not run on one of them.
  core_->shut_down();
}

Runtime& Runtime::global() {
  // Deliberately leaked: nothing at exit waits for its threads.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

std::size_t Runtime::worker_threads() const {
  return workers_;
}

TaskId Runtime::next_id() {
  return core_->next_id();
}

void Runtime::submit_worker(std::unique_ptr<detail::Job> job) {
  core_->submit_worker(std::move(job));
}

void Runtime::submit_blocking(std::unique_ptr<detail::Job> job) {
  core_->submit_blocking(std::move(job));
}

void Runtime::submit_timer(Clock::time_point when, std::unique_ptr<detail::Job> job) {
  core_->submit_timer(when, std::move(job));
}

}  // namespace fw::runtime
