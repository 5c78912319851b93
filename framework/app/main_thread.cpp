/*
 * Tracks the one event loop's back end and thread, so that any thread can queue jobs onto it and
 * code can tell whether it runs on it. attach and detach write both under an exclusive lock, while
 * posting holds a shared lock.
 */
#include "framework/app/main_thread.h"

#include <atomic>
#include <shared_mutex>
#include <thread>

#include "framework/app/backend.h"
#include "framework/app/fatal.h"
#include "framework/app/internal/loop_thread.h"

namespace fw::app {
namespace {

std::shared_mutex loop_mutex;  // guards `loop` against a detach while a job is being queued
Backend* loop = nullptr;
std::atomic<std::thread::id> loop_id;

}  // namespace

bool post_to_main(std::function<void()> job) {
  // The shared lock keeps detach from clearing loop between the null check and the queuing, so no
  // job reaches a back end after detach has returned.
  std::shared_lock lock(loop_mutex);
  if (!loop)
    return false;
  loop->queue_on_loop(std::move(job));
  return true;
}

bool on_main_thread() {
  // After detach the id is the default id, which no running thread has, so this is false on every
  // thread.
  return loop_id.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

namespace loop_thread {

void attach(Backend& backend) {
  std::unique_lock lock(loop_mutex);
  loop = &backend;
  loop_id.store(std::this_thread::get_id());
}

void detach(const Backend* backend) {
  std::unique_lock lock(loop_mutex);
  // A detach for an earlier back end leaves a loop attached later in place.
  if (loop != backend)
    return;
  loop = nullptr;
  loop_id.store(std::thread::id());
}

void called_off_loop_thread(const char* entry) {
  fatal_error(std::string(entry) + " is for the event-loop thread and was called from another");
}

}  // namespace loop_thread
}  // namespace fw::app
