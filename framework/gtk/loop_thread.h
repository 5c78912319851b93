#pragma once

namespace fw::gtk {

// Records the calling thread as the event loop's, before the loop first turns.
void mark_loop_thread();

}  // namespace fw::gtk
