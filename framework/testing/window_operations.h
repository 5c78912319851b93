#pragma once

#include <string>
#include <vector>

#include "framework/app/window.h"

namespace fw::testing {

// Calls every operation of `window` that reports a failure, in turn, and gives each one's error
// text ("" for a success), named by the operation: "current_url: the window is closed".
std::vector<std::string> window_operation_errors(app::WebViewWindow& window);

}  // namespace fw::testing
