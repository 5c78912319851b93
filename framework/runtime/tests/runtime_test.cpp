/*
 * Tests Runtime through `join` and `then`: task numbering, results from each pool, panic and
 * cancellation texts, abort, shutdown, timer order, heavy load, and that awaiting blocking jobs
 * leaves the workers free. Gate and Rendezvous let tests order events across threads. Each wait is
 * bounded by `kStuck`, so a broken runtime fails a test instead of hanging it.
 */
#include "framework/runtime/runtime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace fw::runtime {
namespace {

using namespace std::chrono_literals;

// Generous bound so that a broken runtime fails the test instead of hanging it.
constexpr auto kStuck = 30s;

// Opens once; waiters block until then.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  // Returns false if the gate is still closed after `kStuck`.
  bool wait() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, kStuck, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Releases its waiters once `count` of them have arrived.
class Rendezvous {
 public:
  explicit Rendezvous(int count) : left_(count) {}
  bool arrive_and_wait() {
    std::unique_lock lock(mutex_);
    // The last arrival wakes the others. `left_ <= 0` still releases any extra arrivals that drive
    // the count below zero.
    if (--left_ == 0) {
      cv_.notify_all();
    }
    return cv_.wait_for(lock, kStuck, [this] { return left_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int left_;
};

// Receives the result through `then` instead of `join`, checking that it is delivered within
// `kStuck`.
template <class T>
Result<T> await_then(JoinHandle<T> handle) {
  std::promise<Result<T>> delivered;
  auto future = delivered.get_future();
  std::move(handle).then([&delivered](Result<T> r) { delivered.set_value(std::move(r)); });
  EXPECT_EQ(future.wait_for(kStuck), std::future_status::ready);
  return future.get();
}

// Ids come from one counter per runtime, whatever the pool or timer: 1 through 4 here, and a fresh
// runtime starts again at 1.
TEST(Runtime, TasksAreNumberedFromOnePerRuntimeAcrossPoolsAndTimers) {
  Runtime runtime;
  auto a = runtime.spawn([] {});
  auto b = runtime.spawn_blocking([] {});
  auto c = runtime.run_after(0ms, [] {});
  auto d = runtime.spawn([] {});
  EXPECT_EQ(a.id(), 1u);
  EXPECT_EQ(b.id(), 2u);
  EXPECT_EQ(c.id(), 3u);
  EXPECT_EQ(d.id(), 4u);
  Runtime other;
  EXPECT_EQ(other.spawn([] {}).id(), 1u);
}

TEST(Runtime, JoinGivesTheValueOfEachPool) {
  Runtime runtime;
  EXPECT_EQ(*runtime.spawn([] { return 42; }).join(), 42);
  EXPECT_EQ(*runtime.spawn_blocking([] { return std::string("blocking"); }).join(), "blocking");
  EXPECT_EQ(*runtime.run_after(1ms, [] { return 7; }).join(), 7);
  EXPECT_TRUE(runtime.spawn([] {}).join().ok());
}

enum class Pool { Worker, Blocking, Timer };

struct NonStandardFailure {};

struct PanicCase {
  const char* name;
  Pool pool;
  std::function<void()> body;
  const char* expected;
};

class Panics : public testing::TestWithParam<PanicCase> {};

TEST_P(Panics, ThrowingTaskEndsWithThePanickedText) {
  const PanicCase& c = GetParam();
  Runtime runtime;
  auto handle = [&] {
    switch (c.pool) {
      case Pool::Worker:
        return runtime.spawn(c.body);
      case Pool::Blocking:
        return runtime.spawn_blocking(c.body);
      case Pool::Timer:
        return runtime.run_after(1ms, c.body);
    }
    // Unreachable after the exhaustive switch; it gives the lambda a return on every path.
    return runtime.spawn(c.body);
  }();
  Result<void> result = std::move(handle).join();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), c.expected);
}

// The `what()` text is inserted unescaped: a message with quotes keeps them as they are, and an
// empty message leaves empty quotes.
INSTANTIATE_TEST_SUITE_P(
    Runtime, Panics,
    testing::Values(PanicCase{"worker_std_exception", Pool::Worker,
                              [] { throw std::runtime_error("boom"); },
                              "task 1 panicked with message \"boom\""},
                    PanicCase{"blocking_std_exception", Pool::Blocking,
                              [] { throw std::logic_error("said \"no\""); },
                              "task 1 panicked with message \"said \"no\"\""},
                    PanicCase{"timer_std_exception", Pool::Timer,
                              [] { throw std::out_of_range(""); },
                              "task 1 panicked with message \"\""},
                    PanicCase{"worker_int", Pool::Worker, [] { throw 7; }, "task 1 panicked"},
                    PanicCase{"blocking_non_standard", Pool::Blocking,
                              [] { throw NonStandardFailure{}; }, "task 1 panicked"}),
    [](const testing::TestParamInfo<PanicCase>& info) { return info.param.name; });

TEST(Runtime, PanicNamesTheTaskNumber) {
  Runtime runtime;
  (void)runtime.spawn([] {}).join();
  (void)runtime.spawn_blocking([] {}).join();
  // Tasks 1 and 2 consumed their ids, so the throwing task is number 3.
  Result<int> result = runtime.spawn([]() -> int { throw std::runtime_error("third"); }).join();
  EXPECT_EQ(result.error(), "task 3 panicked with message \"third\"");
}

TEST(Runtime, AbortCancelsATaskThatHasNotStarted) {
  Gate release;
  // The single worker is held by `busy`, so the second task is still queued when it is aborted.
  Runtime runtime({.worker_threads = 1});
  auto busy = runtime.spawn([&] { release.wait(); });
  std::atomic<bool> ran{false};
  auto queued = runtime.spawn([&] { ran = true; });
  queued.abort();
  release.open();
  Result<void> result = std::move(queued).join();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "task 2 was cancelled");
  EXPECT_TRUE(std::move(busy).join().ok());
  EXPECT_FALSE(ran);
}

TEST(Runtime, AbortLeavesARunningTaskToFinish) {
  Gate started, release;
  Runtime runtime;
  auto running = runtime.spawn_blocking([&] {
    started.open();
    release.wait();
    return 5;
  });
  ASSERT_TRUE(started.wait());
  // The task has started, so abort has no effect and its value still arrives.
  running.abort();
  release.open();
  EXPECT_EQ(*std::move(running).join(), 5);
}

TEST(Runtime, AbortCancelsAPendingTimer) {
  Runtime runtime;
  // A one-hour delay ensures the timer is still pending when it is aborted.
  auto timer = runtime.run_after(1h, [] { return 1; });
  timer.abort();
  Result<int> result = await_then(std::move(timer));
  EXPECT_EQ(result.error(), "task 1 was cancelled");
}

TEST(Runtime, ShutdownCancelsQueuedWorkAndStillDeliversToContinuations) {
  std::string timer_result, queued_result;
  Gate release;
  {
    // One blocking thread puts task 3 in the queue behind `busy`. The destructor at the end of the
    // scope cancels tasks 1 and 3, and task 3's continuation opens the gate so `busy` can end and
    // shutdown can finish.
    Runtime runtime({.worker_threads = 1, .max_blocking_threads = 1});
    std::move(runtime.run_after(1h, [] {})).then([&](Result<void> r) {
      timer_result = r.ok() ? "ran" : r.error();
    });
    auto busy = runtime.spawn_blocking([&] { release.wait(); });
    // Queued behind `busy` on the only blocking thread; its cancellation lets `busy` end.
    std::move(runtime.spawn_blocking([] {})).then([&](Result<void> r) {
      queued_result = r.ok() ? "ran" : r.error();
      release.open();
    });
  }
  // Both strings are set by the time the destructor returns, because `shut_down` cancels the
  // queued jobs before it waits for the threads.
  EXPECT_EQ(timer_result, "task 1 was cancelled");
  EXPECT_EQ(queued_result, "task 3 was cancelled");
}

TEST(Runtime, ContinuationRunsOnAWorkerEvenAfterTheTaskEnded) {
  Runtime runtime({.max_blocking_threads = 1});
  auto handle = runtime.spawn_blocking([] { return 3; });
  // One blocking thread runs jobs in order: once the second has ended, so has the first.
  ASSERT_TRUE(runtime.spawn_blocking([] {}).join().ok());
  std::promise<std::thread::id> where;
  std::promise<int> value;
  // Attached after the task has ended, the continuation still runs, and on a thread other than the
  // test's.
  std::move(handle).then([&](Result<int> r) {
    where.set_value(std::this_thread::get_id());
    value.set_value(*r);
  });
  EXPECT_EQ(value.get_future().get(), 3);
  EXPECT_NE(where.get_future().get(), std::this_thread::get_id());
}

TEST(Runtime, TimersFireInDeadlineOrderAndNotEarly) {
  // One worker and a later deadline armed first: the heap must still fire the 20 ms timer before
  // the 40 ms one.
  Runtime runtime({.worker_threads = 1});
  std::mutex mutex;
  std::vector<char> order;
  auto start = Runtime::Clock::now();
  auto late = runtime.run_after(40ms, [&] {
    std::lock_guard lock(mutex);
    order.push_back('b');
    return Runtime::Clock::now() - start;
  });
  auto early = runtime.run_after(20ms, [&] {
    std::lock_guard lock(mutex);
    order.push_back('a');
    return Runtime::Clock::now() - start;
  });
  // Each task reports its elapsed time, which must not be shorter than its delay.
  EXPECT_GE(*std::move(late).join(), 40ms);
  EXPECT_GE(*std::move(early).join(), 20ms);
  EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));
}

TEST(Runtime, ManyTasksAllDeliverTheirResults) {
  constexpr int kTasks = 20'000;
  std::atomic<long> sum{0};
  std::atomic<int> delivered{0};
  Gate all_delivered;
  Runtime runtime({.worker_threads = 4});
  for (int i = 0; i < kTasks; ++i) {
    auto body = [i] { return i; };
    // Every fourth task goes to the blocking pool, so both pools are loaded.
    auto handle = i % 4 == 0 ? runtime.spawn_blocking(body) : runtime.spawn(body);
    std::move(handle).then([&](Result<int> r) {
      sum += *r;
      if (++delivered == kTasks) {
        all_delivered.open();
      }
    });
  }
  ASSERT_TRUE(all_delivered.wait());
  // The values 0 to 19999 sum to 19999 * 20000 / 2 = 199,990,000.
  EXPECT_EQ(sum, long{kTasks} * (kTasks - 1) / 2);
}

TEST(Runtime, AwaitingBlockingJobsHoldsNoWorker) {
  // Twice as many worker tasks as workers each wait for a blocking job, and the blocking jobs
  // only end once all of them run at the same time and a fresh worker task has run meanwhile.
  constexpr int kWorkers = 2;
  constexpr int kWaits = kWorkers * 8;
  // Sixteen blocking jobs plus the probe. None of them returns until all 17 have arrived.
  Rendezvous all_blocking(kWaits + 1);
  std::atomic<int> ok{0};
  Gate all_answered;
  Runtime runtime({.worker_threads = kWorkers});
  for (int i = 0; i < kWaits; ++i) {
    std::move(runtime.spawn([&] {
      std::move(runtime.spawn_blocking([&] {
        return all_blocking.arrive_and_wait();
      })).then([&](Result<bool> met) {
        if (met.ok() && *met) {
          ++ok;
        }
        // Several continuations may see the full count; opening the gate again is harmless.
        if (ok == kWaits) {
          all_answered.open();
        }
      });
    })).then([](Result<void>) {});
  }
  // The probe can run only if no worker is stuck waiting for a blocking job, as spawning and
  // attaching `then` does not block.
  auto probe = runtime.spawn([&] { return all_blocking.arrive_and_wait(); });
  EXPECT_TRUE(*std::move(probe).join());
  ASSERT_TRUE(all_answered.wait());
  EXPECT_EQ(ok, kWaits);
}

TEST(Runtime, GlobalRuntimeServesTheFreeFunctions) {
  auto first = spawn([] { return 1; });
  auto second = spawn_blocking([] { return 2; });
  // Other tests share the global counter, so only the order of the ids is checked.
  EXPECT_GT(second.id(), first.id());
  EXPECT_EQ(*std::move(first).join() + *std::move(second).join(), 3);
  EXPECT_EQ(*run_after(1ms, [] { return 4; }).join(), 4);
  EXPECT_EQ(&Runtime::global(), &Runtime::global());
}

}  // namespace
}  // namespace fw::runtime
