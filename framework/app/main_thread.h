#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/base/result.h"

namespace fw::app {

// The one way onto the event-loop thread from any other thread. The job runs there, also when it
// is posted before the loop first turns. Returns false, with the job dropped unrun, when there is
// no event loop: before an application is built, and once its loop has ended.
bool post_to_main(std::function<void()> job);

// True on the event-loop thread: the thread that built the application, from that moment on.
bool on_main_thread();

// Why a call onto the event-loop thread brought no answer.
enum class MainCallError {
  kLoopGone,  // there is no event loop to run it
  kNoAnswer,  // no answer within the time limit
};

// One answer, given on the event-loop thread (at once or from a later callback) and taken by the
// thread that asked. Shared, so that an answer that comes after the asker gave up still has
// somewhere to go; only the first answer counts.
template <class T>
class MainAnswer {
 public:
  void give(T value) {
    {
      std::lock_guard lock(mutex_);
      if (value_)
        return;
      value_.emplace(std::move(value));
    }
    ready_.notify_all();
  }

  // The answer, or nothing when none came within `limit`.
  std::optional<T> take(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, limit, [this] { return value_.has_value(); }))
      return std::nullopt;
    return std::move(value_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<T> value_;
};

template <class T>
using MainAnswerRef = std::shared_ptr<MainAnswer<T>>;

// Runs `request(answer)` on the event-loop thread and waits at most `limit` for the answer it
// gives, then or later. On the event-loop thread itself the request runs at once, and only an
// answer it gives at once counts: waiting there would hold the loop that has to bring it.
template <class T, class Request>
Result<T, MainCallError> ask_main(Request request, std::chrono::milliseconds limit) {
  auto answer = std::make_shared<MainAnswer<T>>();
  if (on_main_thread()) {
    request(answer);
    limit = std::chrono::milliseconds(0);
  } else if (!post_to_main([answer, request = std::move(request)]() mutable { request(answer); })) {
    return MainCallError::kLoopGone;
  }
  std::optional<T> value = answer->take(limit);
  if (!value)
    return MainCallError::kNoAnswer;
  return std::move(*value);
}

// How long a caller waits for the event-loop thread to run a job of a window.
inline constexpr std::chrono::milliseconds kWindowCallLimit{10'000};

// Runs `job` (which gives a Result) on the event-loop thread and gives its result; on that thread
// it runs at once. No answer within `limit` fails with a message.
template <class F>
auto call_on_main(F job, std::chrono::milliseconds limit = kWindowCallLimit)
    -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  auto answer = ask_main<R>(
      [job = std::move(job)](const MainAnswerRef<R>& slot) mutable { slot->give(job()); }, limit);
  if (answer)
    return std::move(answer).value();
  return fail(answer.error() == MainCallError::kLoopGone
                  ? "the event loop has ended"
                  : "the event loop did not answer within " + std::to_string(limit.count()) +
                        " ms");
}

namespace loop_thread {

// Ends the process with a fatal-error report naming `entry`, called off the event-loop thread.
[[noreturn]] void called_off_loop_thread(const char* entry);

}  // namespace loop_thread
}  // namespace fw::app

// Marks an entry point of the event-loop thread: in builds with thread checks (debug builds, and
// FW_CHECK_THREADS), a call from any other thread ends the process with a report naming it.
#if !defined(NDEBUG) || defined(FW_CHECK_THREADS)
#define FW_LOOP_THREAD_ONLY()                                   \
  do {                                                          \
    if (!::fw::app::on_main_thread())                           \
      ::fw::app::loop_thread::called_off_loop_thread(__func__); \
  } while (false)
#else
#define FW_LOOP_THREAD_ONLY() \
  do {                        \
  } while (false)
#endif
