#pragma once

#include <string_view>

#include "framework/url/url.h"

namespace fw::app {

// Embedded pages are served under this scheme and host: app://localhost/index.html.
inline constexpr std::string_view local_scheme = "app";
inline constexpr std::string_view local_host = "localhost";

// Whether `url` addresses one of the embedded pages.
inline bool is_local_page(const url::Url& url) {
  return url.scheme() == local_scheme && url.hostname() == local_host;
}

// The page-side expression that reaches the invoke function: called with a command name and an
// optional argument object, it returns a promise of the command's result.
inline constexpr std::string_view invoke_path = "window.__FW__.invoke";

}  // namespace fw::app
