#pragma once

#include "framework/app/call.h"

namespace tolvan {

// The page commands. Each runs as a task on a worker: it checks its caller, hands the clipboard
// work to the blocking pool and answers through the call's reply once that work has ended,
// holding no worker meanwhile.

// Resolves with the clipboard's Payload as JSON.
void clipboard_read(fw::app::Call call);

// Takes the argument `payload`; resolves with null.
void clipboard_write(fw::app::Call call);

}  // namespace tolvan
