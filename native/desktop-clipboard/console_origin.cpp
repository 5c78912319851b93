/*
 * Limits clipboard access to the console's session pages. The window must be labelled main and its
 * current URL must be https, on the console host, on port 443, with a path under /session/. The
 * host to compare with is parsed from console_origin once and then kept.
 */
#include "native/desktop-clipboard/console_origin.h"

#include <string>
#include <string_view>

#include "config/endpoints.h"
#include "framework/url/url.h"

namespace tolvan {
namespace {

// The console host as the URL parser serializes it.
const std::string& console_host_serialized() {
  // Parsed once, on first use. If console_origin does not parse, the result is an empty string.
  static const std::string host = [] {
    auto origin = fw::url::Url::parse(console_origin);
    return origin ? std::string(origin->hostname()) : std::string();
  }();
  return host;
}

bool is_console_session_page(const fw::url::Url& url) {
  // port_or_default lets both an explicit :443 and no port through. The path must start with
  // "/session/", so "/session" alone is refused.
  return url.scheme() == "https" && url.has_host() && url.hostname() == console_host_serialized() &&
         url.port_or_default() == 443 && url.path().starts_with("/session/");
}

}  // namespace

fw::Result<void> ensure_console_origin(const fw::app::WebViewWindow& window) {
  FW_TRY(fw::url::Url url, window.current_url());
  // A failure to read the URL returns early with the framework's own error, before the label is
  // looked at.
  if (window.label() != "main" || !is_console_session_page(url)) {
    return fw::fail("Clipboard access is restricted to the technician console");
  }
  return fw::success();
}

}  // namespace tolvan
