#pragma once

#include "framework/app/window.h"
#include "framework/base/result.h"

namespace tolvan {

// Succeeds only when `window` is window `main` and shows, right now, a page under the console
// origin's /session/ path (https, the console host byte for byte, port 443). A mismatch gives
// "Clipboard access is restricted to the technician console"; when the address cannot be read,
// the framework's text.
fw::Result<void> ensure_console_origin(const fw::app::WebViewWindow& window);

}  // namespace tolvan
