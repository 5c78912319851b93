#pragma once

#include <functional>

#include "config/app_context.h"

namespace tolvan {

using ContextBody = std::function<AppContext(fw::assets::AssetTable)>;

// Start-up with a given context builder, run on the context thread.
[[noreturn]] void start(ContextBody context_body);

// The whole start-up: configures the application, builds its context on a thread of its own and
// hands the main thread to the event loop. Does not return.
[[noreturn]] void run();

}  // namespace tolvan
