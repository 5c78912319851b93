#pragma once

#include <optional>
#include <string>

#include "framework/app/config.h"

namespace tolvan {

// The custom URL scheme of the sign-in callback: the first entry of the deep-link plugin's
// desktop schemes, when that entry is a string. Read anew from the configuration on every call.
std::optional<std::string> configured_auth_scheme(const fw::app::Config& config);

}  // namespace tolvan
