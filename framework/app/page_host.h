#pragma once

#include <string>
#include <string_view>

#include "framework/url/url.h"

namespace fw::app {

// Embedded pages are served under this scheme and host: app://Embedded/index.html. The URL parser
// writes the host of every http, https, ws and file URL in lower case, so a host with a capital
// letter can only be the opaque host of a scheme of our own: no network page can have it.
inline constexpr std::string_view local_scheme = "app";
inline constexpr std::string_view local_host = "Embedded";

// Whether `url` addresses one of the embedded pages: our scheme and our host together.
inline bool is_local_page(const url::Url& url) {
  return url.scheme() == local_scheme && url.hostname() == local_host;
}

// The address a window of the configuration opens first: an absolute URL as it is, anything else
// as the key of an embedded page.
std::string window_start_url(const std::string& configured);

// The page-side expression that reaches the invoke function: called with a command name and an
// optional argument object, it returns a promise of the command's result.
inline constexpr std::string_view invoke_path = "window.__FW__.invoke";

}  // namespace fw::app
