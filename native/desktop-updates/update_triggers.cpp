/*
 * Starts update checks from two triggers: the menu's check item starts an interactive one, and a
 * timer chain starts silent ones. Each timer callback starts a check and then books the next
 * attempt, so the chain runs as long as the runtime runs its timers.
 */
#include "native/desktop-updates/update_triggers.h"

#include <utility>

#include "framework/runtime/runtime.h"
#include "native/desktop-updates/update_flow.h"

namespace tolvan {
namespace {

void schedule_attempt(fw::app::App app, UpdateCheckSchedule schedule, fw::runtime::Runtime& runtime,
                      std::chrono::milliseconds delay) {
  // `runtime` is captured by reference, so it must outlive every pending callback of the chain.
  runtime.run_after(delay, [app = std::move(app), schedule, &runtime]() mutable {
    start_update_check(app, false);
    // The next attempt is booked right after this one starts, so attempts fall one
    // `schedule.interval` apart. The app is moved into that next callback, keeping one copy per
    // pending attempt.
    schedule_attempt(std::move(app), schedule, runtime, schedule.interval);
  });
}

}  // namespace

void handle_menu_event(fw::app::App& app, const fw::app::MenuEvent& event) {
  if (event.id == "check_for_updates")
    start_update_check(app, true);
}

void run_periodic_update_checks(fw::app::App app, UpdateCheckSchedule schedule,
                                fw::runtime::Runtime& runtime) {
  schedule_attempt(std::move(app), schedule, runtime, schedule.first_attempt);
}

}  // namespace tolvan
