#pragma once

#include <optional>

#include "framework/app/app.h"
#include "framework/base/result.h"
#include "native/release-update/release_validation.h"

namespace tolvan {

// One release check, with the flag already set. Returns at once: the release service is waited
// on in the blocking pool, holding no worker, and the outcome is routed from there.
void run_update_check(fw::app::App app, bool interactive);

// Routes a check's outcome: a newer release is always offered; an interactive check shows that
// the build is current or why the check failed, a silent one ends the flow.
void route_check_outcome(const fw::app::App& app, bool interactive,
                         fw::Result<std::optional<AvailableUpdate>> outcome);

}  // namespace tolvan
