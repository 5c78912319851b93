#pragma once

#include "framework/app/call.h"

namespace tolvan {

// The page commands. Each returns at once, having handed the whole call to one job of the
// blocking pool: it checks the call's arguments and its caller, does the clipboard work under
// the DesktopClipboard lock and answers through the call's reply.

// Resolves with the clipboard's Payload as JSON.
void clipboard_read(fw::app::Call call);

// Takes the argument `payload`; resolves with null.
void clipboard_write(fw::app::Call call);

}  // namespace tolvan
