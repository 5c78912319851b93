/*
 * Judges a fetched release manifest against the installed app: its identity and channel, parseable
 * versions with no pre-release on the release, and a platform entry whose primary artifact fits
 * the processor. The download URL must be HTTPS under this release's own folder on the release
 * host, and the digest must be 64 hex digits. Versions are compared only after every check passes,
 * so a malformed manifest fails even when it offers nothing newer. select_platform_artifact edits
 * a manifest in place so that its primary artifact, the one validation reads, has the wanted
 * package format.
 */
#include "native/release-update/release_validation.h"

#include <algorithm>

#include "config/endpoints.h"
#include "framework/semver/semver.h"
#include "framework/url/url.h"
#include "native/release-update/release_order.h"

namespace tolvan {
namespace {

constexpr std::string_view kAppId = "tolvan-support-native-app";
constexpr std::string_view kChannel = "stable";

// "universal" fits every processor. Otherwise the names must match, with one alias: "x64" also
// fits "x86_64". So "x64" against "x86_64" gives true, and "arm64" against "x86_64" gives false.
bool architecture_fits(std::string_view architecture, std::string_view processor_name) {
  return architecture == "universal" || architecture == processor_name ||
         (architecture == "x64" && processor_name == "x86_64");
}

// Exactly 64 characters, each a hex digit in either case. A 63-digit text or one containing 'g'
// fails. Case is not normalized.
bool is_sha256_hex(std::string_view digest) {
  return digest.size() == 64 && std::ranges::all_of(digest, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// Only HTTPS from the release host, without port, credentials, query or fragment, under the
// folder of this very release and platform.
bool is_trusted_download(const fw::url::Url& url, std::string_view version,
                         std::string_view platform_key) {
  // For version "0.2.0" and platform "linux" the prefix is "/native/stable/releases/0.2.0/linux/".
  // The trailing slashes keep sibling folders such as "0.2.01" or "linux2" from matching. The
  // version is the manifest's own text, not a re-rendered one.
  const std::string prefix =
      "/native/stable/releases/" + std::string(version) + "/" + std::string(platform_key) + "/";
  return url.scheme() == "https" && url.hostname() == release_host && !url.port() &&
         url.username().empty() && url.password().empty() && !url.query() && !url.fragment() &&
         url.path().starts_with(prefix);
}

}  // namespace

fw::Result<std::optional<AvailableUpdate>> validate_release_manifest(
    Manifest manifest, std::string_view installed_version, std::string_view platform_key,
    std::string_view processor_name) {
  if (manifest.appId != kAppId || manifest.channel != kChannel) {
    return fw::fail("The release service returned an unexpected application or channel.");
  }
  // The installed version is parsed first, so a broken local version is reported even when the
  // manifest's version is broken too.
  const auto installed = fw::semver::Version::parse(installed_version);
  if (!installed) {
    return fw::fail("The installed version is invalid.");
  }
  const auto release = fw::semver::Version::parse(manifest.version);
  if (!release) {
    return fw::fail("The release version is invalid.");
  }
  // Any pre-release identifier rejects the release. Build metadata is allowed and later takes part
  // in the ordering.
  if (!release->pre_release.empty()) {
    return fw::fail("The stable release service returned a preview version.");
  }
  const auto entry = manifest.platforms.find(std::string(platform_key));
  if (entry == manifest.platforms.end()) {
    return fw::fail("No published " + std::string(platform_key) +
                    " update is available through this release channel yet.");
  }
  // A reference, so its strings can be moved out at the end. Because the manifest is taken by
  // value, this moves only from this function's copy.
  Artifact& artifact = entry->second.primaryArtifact;
  if (!architecture_fits(artifact.architecture, processor_name)) {
    return fw::fail("No compatible update is published for this processor yet.");
  }
  const auto url = fw::url::Url::parse(artifact.versionedUrl);
  if (!url) {
    return fw::fail("Invalid release download URL.");
  }
  // A bad URL and a bad digest give one shared message.
  if (!is_trusted_download(*url, manifest.version, platform_key) ||
      !is_sha256_hex(artifact.sha256)) {
    return fw::fail("The release download could not be verified.");
  }
  // Equal or older gives an empty optional, not an error. Release 1.0.0 against installed 1.0.0+1
  // orders lower, so there is no update. Release 1.0.0+2 against installed 1.0.0+1 orders higher,
  // so it is offered.
  if (release_order(*release, *installed) <= 0) {
    return std::optional<AvailableUpdate>();
  }
  return std::optional<AvailableUpdate>(
      AvailableUpdate{std::move(manifest.version), std::move(artifact.versionedUrl),
                      std::move(artifact.sha256), std::move(artifact.format)});
}

fw::Result<void> select_platform_artifact(Manifest& manifest, std::string_view platform_key,
                                          std::string_view package_format) {
  const auto entry = manifest.platforms.find(std::string(platform_key));
  if (entry == manifest.platforms.end()) {
    return fw::fail("No update is published for this platform.");
  }
  Platform& platform = entry->second;
  // A primary artifact that already has the format stays, even when the artifacts list holds
  // another of that format.
  if (platform.primaryArtifact.format == package_format) {
    return fw::success();
  }
  // Takes the first listed artifact whose format member equals the wanted format.
  const auto wanted = std::ranges::find(platform.artifacts, package_format, &Artifact::format);
  if (wanted == platform.artifacts.end()) {
    return fw::fail("No update is published for this package format yet.");
  }
  // Copies over the old primary. The artifacts list is unchanged, so the old primary survives only
  // if it is also listed there.
  platform.primaryArtifact = *wanted;
  return fw::success();
}

}  // namespace tolvan
