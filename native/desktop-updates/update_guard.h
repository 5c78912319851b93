#pragma once

#include <atomic>

namespace tolvan {

// True while an update flow runs, from the trigger that started it until one of the flow's ends.
// Set only by claim_update_flow and cleared only by end_update_flow.
extern std::atomic<bool> update_in_progress;

// Sets the flag in one atomic exchange; true when it was clear, so that the caller starts the flow.
inline bool claim_update_flow() {
  return !update_in_progress.exchange(true);
}

// Clears the flag at one of the flow's ends.
inline void end_update_flow() {
  update_in_progress.store(false);
}

}  // namespace tolvan
