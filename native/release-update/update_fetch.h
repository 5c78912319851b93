#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "framework/base/result.h"
#include "native/release-update/manifest.h"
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

// The one deadline of a check, for its whole exchange.
inline constexpr std::chrono::seconds kCheckDeadline{15};
// The longest manifest body read. Published manifests are a few KiB; a body that grows past this
// is abandoned at once, and one whose head announces more is not read at all.
inline constexpr std::size_t kManifestSizeLimit = 64 * 1024 * 1024;

// The network part of a check: fetches the manifest at `url` within `deadline` and reads it.
// Fails with the check's fixed messages for a client that cannot be built, a request without an
// answer, a failing status, and a body that breaks off, exceeds kManifestSizeLimit or is no
// manifest.
fw::Result<Manifest> fetch_release_manifest(std::string_view url,
                                            std::chrono::milliseconds deadline);

}  // namespace tolvan
