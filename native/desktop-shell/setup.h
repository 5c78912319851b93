#pragma once

#include "framework/app/app.h"
#include "framework/base/result.h"

namespace tolvan {

// Turns the built, windowless application into the running shell: registers the URL scheme,
// prepares both sign-in roads, creates window `main` with its initialisation script and navigation
// handler, installs the application menu with its handler and starts the periodic update checks.
// Runs once, on the event-loop thread.
fw::Result<void> setup_desktop_shell(fw::app::App& app);

}  // namespace tolvan
