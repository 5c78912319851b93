#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/base/result.h"
#include "native/release-update/manifest.h"

namespace tolvan {

// A newer release that passed every check; texts exactly as the manifest wrote them.
struct AvailableUpdate {
  std::string version;
  std::string url;
  std::string sha256;
  std::string format;

  friend bool operator==(const AvailableUpdate&, const AvailableUpdate&) = default;
};

// Checks identity, versions, platform entry, processor, download URL and digest in that order,
// then compares versions. The result is the update when the release is newer, nothing when the
// installed version is current, or the message of the first failed check.
fw::Result<std::optional<AvailableUpdate>> validate_release_manifest(
    Manifest manifest, std::string_view installed_version, std::string_view platform_key,
    std::string_view processor_name);

// Makes the platform's artifact of `package_format` its primary one: the primary artifact stays
// when it already has that format, else the first listed artifact of that format replaces it.
fw::Result<void> select_platform_artifact(Manifest& manifest, std::string_view platform_key,
                                          std::string_view package_format);

}  // namespace tolvan
