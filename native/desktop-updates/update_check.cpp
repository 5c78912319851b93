/*
 * Runs one release check on the blocking pool and routes its outcome to the update prompt, a
 * notice, or the end of the flow. The caller must already hold the flag from claim_update_flow;
 * only the silent path without an offer clears it here.
 */
#include "native/desktop-updates/update_check.h"

#include <utility>

#include "framework/runtime/runtime.h"
#include "native/desktop-updates/task_outcome.h"
#include "native/desktop-updates/update_dialogs.h"
#include "native/desktop-updates/update_guard.h"
#include "native/desktop-updates/update_services.h"

namespace tolvan {

void run_update_check(fw::app::App app, bool interactive) {
  fw::runtime::spawn_blocking(update_services(app).fetch_available_update)
      .then([app = std::move(app),
             interactive](fw::Result<fw::Result<std::optional<AvailableUpdate>>> joined) {
        // The joined job result and the service result are flattened into one outcome before
        // routing.
        route_check_outcome(app, interactive, outcome_of(std::move(joined)));
      });
}

void route_check_outcome(const fw::app::App& app, bool interactive,
                         fw::Result<std::optional<AvailableUpdate>> outcome) {
  // Only a successful check that returned a release gets here, whatever `interactive` is; a silent
  // check that failed or found nothing falls to the next branch and ends quietly.
  if (outcome && *outcome) {
    update_available_prompt(app, std::move(**outcome));
  } else if (!interactive) {
    end_update_flow();
  } else if (!outcome) {
    check_failed_notice(app, outcome.error());
  } else {
    up_to_date_notice(app);
  }
}

}  // namespace tolvan
