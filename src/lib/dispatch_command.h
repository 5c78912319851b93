#pragma once

#include "framework/app/call.h"

namespace tolvan {

// The program's command handler: hands `clipboard_read` and `clipboard_write` to their command
// bodies, which start detached jobs, and answers true at once; any other name is released and
// answered false.
bool dispatch_command(fw::app::Call call);

}  // namespace tolvan
