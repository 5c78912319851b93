#pragma once

#include <atomic>

namespace tolvan {

// Whether an update flow runs, from the trigger that started it until one of the flow's ends. One
// per application, managed as its state; never persisted.
class UpdateInProgress {
 public:
  // Sets the flag in one atomic exchange; true when it was clear, so that the caller starts the
  // flow.
  bool claim() { return !set_.exchange(true); }
  // Clears the flag at one of the flow's ends.
  void release() { set_.store(false); }
  bool held() const { return set_.load(); }

 private:
  std::atomic<bool> set_{false};
};

}  // namespace tolvan
