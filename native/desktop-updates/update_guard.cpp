/*
 * Defines the process-wide flag that claim_update_flow exchanges and end_update_flow clears.
 */
#include "native/desktop-updates/update_guard.h"

namespace tolvan {

std::atomic<bool> update_in_progress{false};

}  // namespace tolvan
