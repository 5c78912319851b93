#pragma once

#include <optional>
#include <string_view>

#include "framework/base/result.h"
#include "native/release-update/release_validation.h"

namespace tolvan {

// The message of a check that reached no release service.
inline constexpr std::string_view kServiceUnreachable =
    "Could not check for updates. Check your connection and try again.";

// Fetches the release manifest from the release host and judges it: the newer release, nothing
// when the installed build is current, or the one fixed message of the first failure. Blocks
// until the exchange has ended (15 s at most): call it from the runtime's blocking pool.
fw::Result<std::optional<AvailableUpdate>> fetch_available_update(
    std::string_view installed_version, std::string_view platform_key,
    std::string_view processor_name);

}  // namespace tolvan
