#pragma once

#include <string_view>

#include "framework/app/dialog.h"

namespace tolvan {

// The six dialogs of an update flow: four notices with the standard OK button and two prompts
// whose accepting button comes first.
fw::app::MessageDialog up_to_date_dialog();
fw::app::MessageDialog check_failed_dialog(std::string_view error);
fw::app::MessageDialog update_available_dialog(std::string_view release_version);
fw::app::MessageDialog download_failed_dialog(std::string_view error);
fw::app::MessageDialog install_failed_dialog(std::string_view error);
fw::app::MessageDialog restart_dialog(std::string_view release_version);

}  // namespace tolvan
