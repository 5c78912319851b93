// Stand-ins until the HTTPS client lands; replaced by the real fetch and download.
#include "native/release-update/installer_download.h"
#include "native/release-update/update_fetch.h"

namespace tolvan {

// Ignores every input and fails at once with the message fetch_release_manifest gives for a client
// that cannot be built.
fw::Result<std::optional<AvailableUpdate>> fetch_available_update(std::string_view,
                                                                  std::string_view,
                                                                  std::string_view) {
  return fw::fail("Could not start the update check.");
}

// Answers "bin" for any inputs.
std::string installer_kind(std::string_view, std::string_view) {
  return "bin";
}

// Fails for any URL, digest or format without touching the file system.
fw::Result<std::filesystem::path> download_installer(std::string_view, std::string_view,
                                                     std::string_view) {
  return fw::fail("Could not initialize download client: not built");
}

}  // namespace tolvan
