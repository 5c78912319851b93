#pragma once

#include <string>
#include <string_view>

#include "framework/base/result.h"
#include "framework/posix/deep_link_desktop_entry.h"

namespace fw::posix {

// The path of the desktop entry of application `identifier` in the user's application folder
// (`$XDG_DATA_HOME/applications`, by default `~/.local/share/applications`).
std::string url_handler_entry_path(std::string_view identifier);

// Writes the entry to `url_handler_entry_path(identifier)`, replacing an older one whole, and
// records it as the user's default handler of each scheme, in order, stopping at the first
// failure. GIO keeps the defaults in `$XDG_CONFIG_HOME/mimeapps.list`.
Result<void> register_url_handler(std::string_view identifier, const UrlHandlerEntry& entry);

}  // namespace fw::posix
