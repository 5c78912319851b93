/*
 * Runs an update check. fetch_release_manifest fetches the manifest within one deadline and turns
 * each failure into a fixed message. fetch_available_update reads the stable latest manifest and,
 * on Linux, picks the artifact for the local package format when one is known. The manifest then
 * goes to validate_release_manifest, whose answer is returned.
 */
#include "native/release-update/update_fetch.h"

#include <string>
#include <utility>

#include "config/endpoints.h"
#include "native/release-update/manifest_reader.h"
#include "native/release-update/package_format.h"
#include "native/release-update/release_request.h"

namespace tolvan {
namespace {

constexpr std::string_view kInvalidInformation =
    "The release service returned invalid update information.";

std::string manifest_url() {
  return "https://" + std::string(release_host) + "/native/stable/latest/download-manifest.json";
}

}  // namespace

fw::Result<Manifest> fetch_release_manifest(std::string_view url,
                                            std::chrono::milliseconds deadline) {
  auto client = release_client(deadline);
  if (!client) {
    return fw::fail("Could not start the update check.");
  }
  auto response = get_uncached(*client, url);
  if (!response) {
    return fw::fail(std::string(kServiceUnreachable));
  }
  if (!response->error_for_status()) {
    return fw::fail("The update service is unavailable. Try again later.");
  }
  // Fails when the body breaks off or goes past kManifestSizeLimit.
  const auto body = response->text(kManifestSizeLimit);
  if (!body) {
    return fw::fail(std::string(kInvalidInformation));
  }
  auto manifest = parse_manifest_bytes(*body);
  if (!manifest) {
    return fw::fail(std::string(kInvalidInformation));
  }
  return std::move(*manifest);
}

fw::Result<std::optional<AvailableUpdate>> fetch_available_update(
    std::string_view installed_version, std::string_view platform_key,
    std::string_view processor_name) {
  // FW_TRY returns the fetch's failure message unchanged.
  FW_TRY(auto manifest, fetch_release_manifest(manifest_url(), kCheckDeadline));
  if (platform_key == "linux") {
    // With no detected package format, the published primary artifact is judged as it stands.
    if (const auto format = linux_package_format()) {
      // A failed selection returns its own message before validation runs.
      FW_CHECK(select_platform_artifact(manifest, platform_key, *format));
    }
  }
  return validate_release_manifest(std::move(manifest), installed_version, platform_key,
                                   processor_name);
}

}  // namespace tolvan
