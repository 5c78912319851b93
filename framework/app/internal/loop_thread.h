#pragma once

#ifndef FW_FRAMEWORK_INTERNAL
#error "the event loop's bookkeeping belongs to the framework"
#endif

namespace fw::app {

class Backend;

namespace loop_thread {

// The framework's own bookkeeping of the one event loop. `attach` records the calling thread as
// the loop's and routes post_to_main to `backend`; `detach` stops routing to `backend` once its
// loop has ended, and leaves a later loop alone.
void attach(Backend& backend);
void detach(const Backend* backend);

}  // namespace loop_thread
}  // namespace fw::app
