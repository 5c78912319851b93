#pragma once

#include "framework/app/call.h"

namespace tolvan {

// The program's command handler: starts `clipboard_read` and `clipboard_write` as detached tasks
// and answers true at once; any other name is released and answered false.
bool dispatch_command(fw::app::Call call);

}  // namespace tolvan
