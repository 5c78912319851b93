#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "framework/base/result.h"
#include "framework/os/os_error.h"

namespace fw::os {

// A thread of its own, joined when its owner ends it or goes.
class Thread {
 public:
  // Starts `body` on a new thread named `name` (the system may keep only its first 15 bytes)
  // with exactly `stack_size` bytes of stack, or the system's default for 0. The body must not
  // throw.
  static Result<Thread, SystemError> start(std::string name, std::size_t stack_size,
                                           std::function<void()> body);

  Thread();
  Thread(Thread&& other) noexcept;
  // Joins the thread this one holds before taking over `other`'s.
  Thread& operator=(Thread&& other) noexcept;
  ~Thread();

  bool joinable() const { return handle_ != nullptr; }
  // Waits for the body to return; nothing for a thread already joined.
  void join();

 private:
  struct Handle;
  explicit Thread(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

}  // namespace fw::os
