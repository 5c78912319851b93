#pragma once

#include <exception>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "framework/base/result.h"
#include "framework/ipc/call.h"
#include "framework/runtime/runtime.h"
#include "framework/runtime/task_failure.h"

namespace tolvan {
namespace detail {

// The page's answer as a job of the blocking pool owns it. The job answers the page itself, so
// its end sends nothing back through a worker. A job that throws is answered with the runtime's
// panicked text; one that the runtime drops before it runs, with its cancelled text.
class JobAnswer {
 public:
  JobAnswer(fw::ipc::Reply reply, std::shared_future<fw::runtime::TaskId> id)
      : reply_(std::move(reply)), id_(std::move(id)) {}
  JobAnswer(JobAnswer&& other) noexcept
      : reply_(std::exchange(other.reply_, std::nullopt)), id_(std::move(other.id_)) {}
  JobAnswer& operator=(JobAnswer&&) = delete;
  ~JobAnswer() {
    if (reply_) {
      reply_->reject(fw::runtime::cancelled_text(id_.get()));
    }
  }

  // Answers with `work()`: its JSON text, or its message.
  template <class Work>
  void run(Work& work) {
    const fw::ipc::Reply reply = *std::exchange(reply_, std::nullopt);
    try {
      fw::Result<std::string> answer = work();
      if (answer) {
        reply.resolve(std::move(*answer));
      } else {
        reply.reject(answer.error());
      }
    } catch (...) {
      reply.reject(fw::runtime::panicked_text(id_.get(), std::current_exception()));
    }
  }

 private:
  std::optional<fw::ipc::Reply> reply_;
  // Known once the job is spawned; read only when a failure has to be described.
  std::shared_future<fw::runtime::TaskId> id_;
};

}  // namespace detail

// Runs `work` (returning fw::Result<std::string>, a JSON text) on the blocking pool, where its
// result answers the page through `reply`.
template <class Work>
void answer_from_blocking_pool(fw::ipc::Reply reply, Work work) {
  std::promise<fw::runtime::TaskId> spawned;
  detail::JobAnswer answer(std::move(reply), spawned.get_future().share());
  auto handle = fw::runtime::spawn_blocking(
      [answer = std::move(answer), work = std::move(work)]() mutable { answer.run(work); });
  // Dropping the handle leaves the job running detached.
  spawned.set_value(handle.id());
}

}  // namespace tolvan
