#pragma once

#include <functional>

#include "framework/app/backend.h"
#include "framework/base/result.h"

namespace fw::app {

// For programs that use a back end's facilities without building an application (tests and
// benchmarks of a facility): makes `backend`'s loop the event loop on the calling thread, runs
// `body` on a thread of its own once the loop turns, and gives body's result once it has ended
// and the loop has stopped. Fails when the loop cannot be created.
Result<int> run_beside_event_loop(Backend& backend, std::function<int()> body);

}  // namespace fw::app
