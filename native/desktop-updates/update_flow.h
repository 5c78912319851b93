#pragma once

#include "framework/app/app.h"

namespace tolvan {

// Starts an update flow unless one runs already, in which case it does nothing at all: the check
// of the release service, then the offer of a newer release, its download and install, and the
// offer to restart. `interactive` checks also report "up to date" and failures. The flow holds
// the application's UpdateInProgress from here to each of its ends (an application that manages
// none runs no flow). Any thread; returns at once, the service and the installer being waited on
// in the runtime's blocking pool.
void start_update_check(const fw::app::App& app, bool interactive);

}  // namespace tolvan
