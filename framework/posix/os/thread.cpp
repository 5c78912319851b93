/*
 * Starts named threads with an optional stack size and joins them when their owner is destroyed or
 * reassigned. start packs the name and body into a heap Job and passes its pointer as the thread's
 * argument; run_job takes ownership of the Job, names the thread, runs the body and then deletes
 * the Job. A Thread keeps its pthread handle behind a pointer that join clears, so a second join
 * does nothing.
 */
#include "framework/os/thread.h"

#include <pthread.h>

namespace fw::os {
namespace {

struct Job {
  std::string name;
  std::function<void()> body;
};

void* run_job(void* arg) {
  const std::unique_ptr<Job> job(static_cast<Job*>(arg));
  // The system keeps at most 15 bytes; a longer name leaves the thread the process's name.
  pthread_setname_np(pthread_self(), job->name.c_str());
  job->body();
  return nullptr;
}

// Owns a thread attribute set, destroyed once.
struct Attributes {
  pthread_attr_t attributes;
  Attributes() { pthread_attr_init(&attributes); }
  ~Attributes() { pthread_attr_destroy(&attributes); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
};

}  // namespace

struct Thread::Handle {
  pthread_t thread;
};

Result<Thread, SystemError> Thread::start(std::string name, std::size_t stack_size,
                                          std::function<void()> body) {
  Attributes attributes;
  // A size of 0 keeps the system's default stack size.
  if (stack_size != 0) {
    if (int error = pthread_attr_setstacksize(&attributes.attributes, stack_size); error != 0)
      return SystemError{error};
  }
  auto job = std::make_unique<Job>(Job{std::move(name), std::move(body)});
  auto handle = std::make_unique<Handle>();
  // If creation fails, job still owns the Job and frees it on return.
  if (int error = pthread_create(&handle->thread, &attributes.attributes, run_job, job.get());
      error != 0) {
    return SystemError{error};
  }
  // The thread owns the job from here on.
  static_cast<void>(job.release());
  return Thread(std::move(handle));
}

Thread::Thread() = default;
Thread::Thread(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
Thread::Thread(Thread&& other) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // The running thread is joined before its handle is replaced, so it is never left without an
    // owner.
    join();
    handle_ = std::move(other.handle_);
  }
  return *this;
}

Thread::~Thread() {
  join();
}

void Thread::join() {
  if (handle_ == nullptr)
    return;
  pthread_join(handle_->thread, nullptr);
  handle_.reset();
}

}  // namespace fw::os
