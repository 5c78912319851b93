#pragma once

#include <string_view>

#include "framework/app/window.h"
#include "framework/base/result.h"
#include "framework/url/url.h"

namespace tolvan {

// Succeeds only when `label` is `main` and `address` is a page under the console origin's
// /session/ path (https, the console host byte for byte, port 443). A mismatch gives
// "Clipboard access is restricted to the technician console".
fw::Result<void> ensure_console_origin(std::string_view label, const fw::url::Url& address);

// The same judgement of `window` and the address it shows right now; when the address cannot be
// read, the framework's text.
fw::Result<void> ensure_console_origin(const fw::app::WebViewWindow& window);

}  // namespace tolvan
