#pragma once

#include <chrono>

#include "framework/app/app.h"
#include "framework/app/menu.h"
#include "framework/runtime/runtime.h"

namespace tolvan {

// The application menu's handler: "check_for_updates" starts an interactive check.
void handle_menu_event(fw::app::App& app, const fw::app::MenuEvent& event);

// When the timer's silent checks fall: the first attempt, then each next one after the one before,
// whether or not that attempt started a check and however long its flow takes.
struct UpdateCheckSchedule {
  std::chrono::milliseconds first_attempt{std::chrono::seconds(3)};
  std::chrono::milliseconds interval{std::chrono::hours(6)};
};

// Starts the detached timer task of silent checks on the monotonic timers of `runtime`. Returns
// at once; the task runs as long as the runtime.
void run_periodic_update_checks(fw::app::App app, UpdateCheckSchedule schedule = {},
                                fw::runtime::Runtime& runtime = fw::runtime::Runtime::global());

}  // namespace tolvan
