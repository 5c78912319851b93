#pragma once

#include <functional>

namespace fw::app {

// The one way onto the event-loop thread from any other thread. Returns false when the event loop
// is gone and the job was dropped unrun.
bool post_to_main(std::function<void()> job);

// True on the event-loop thread.
bool on_main_thread();

}  // namespace fw::app
