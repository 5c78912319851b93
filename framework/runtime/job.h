#pragma once

#include <cstdint>
#include <memory>

namespace fw::runtime {

// Tasks are numbered 1, 2, 3, ... in the order they are created on their runtime.
using TaskId = std::uint64_t;

namespace detail {

class Core;

// One unit of work queued on a pool. Exactly one of run() and cancel() is called, once.
class Job {
 public:
  virtual ~Job() = default;
  virtual void run() = 0;
  // Called instead of run() when the runtime drops the job unrun (it is shutting down, or no
  // thread could be started for it).
  virtual void cancel() = 0;
};

// Queues `job` on the worker pool of `core`; once the runtime is shutting down the job is
// cancelled on the calling thread instead.
void post_to_workers(Core& core, std::unique_ptr<Job> job);

}  // namespace detail
}  // namespace fw::runtime
