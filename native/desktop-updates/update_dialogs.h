#pragma once

#include <string_view>

#include "framework/app/app.h"
#include "framework/app/dialog.h"
#include "native/release-update/release_validation.h"

namespace tolvan {

// The six dialogs of an update flow. Each is shown through the application's dialog facility and
// returns at once; its answer is handled on a thread of its own.

// The texts, for the operations below.
fw::app::MessageDialog up_to_date_dialog();
fw::app::MessageDialog check_failed_dialog(std::string_view error);
fw::app::MessageDialog update_available_dialog(std::string_view release_version);
fw::app::MessageDialog download_failed_dialog(std::string_view error);
fw::app::MessageDialog install_failed_dialog(std::string_view error);
fw::app::MessageDialog restart_dialog(std::string_view release_version);

// Interactive checks: the flag is held until the notice is closed.
void up_to_date_notice(const fw::app::App& app);
void check_failed_notice(const fw::app::App& app, std::string_view error);
// Offers `update`; accepting starts its download, declining ends the flow.
void update_available_prompt(const fw::app::App& app, AvailableUpdate update);
// The failure notices: the caller ends the flow as soon as they are shown.
void download_failed_notice(const fw::app::App& app, std::string_view error);
void install_failed_notice(const fw::app::App& app, std::string_view error);
// Offers to restart into the installed `release_version`; declining ends the flow.
void restart_prompt(const fw::app::App& app, std::string_view release_version);

// The answer callbacks.
void on_check_notice_closed(bool accepted);
void on_install_prompt_answer(const fw::app::App& app, AvailableUpdate update, bool accepted);
void on_failure_notice_closed(bool accepted);
void on_restart_prompt_answer(const fw::app::App& app, bool accepted);

}  // namespace tolvan
