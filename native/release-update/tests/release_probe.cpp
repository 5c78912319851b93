// release_probe check            runs one update check with this build's fixed inputs
// release_probe download URL SHA256 FORMAT
// Prints the outcome on one line: "update VERSION URL SHA256 FORMAT", "up to date",
// "file PATH" or "error MESSAGE"; exits 0 either way.
#include <cstdio>
#include <string>
#include <string_view>

#include "native/release-update/build_target.h"
#include "native/release-update/installer_download.h"
#include "native/release-update/update_fetch.h"

namespace {

int check() {
  const auto outcome = tolvan::fetch_available_update(tolvan::installed_version,
                                                      tolvan::platform_key, tolvan::processor_name);
  if (!outcome) {
    std::printf("error %s\n", outcome.error().c_str());
  } else if (!*outcome) {
    std::printf("up to date\n");
  } else {
    const tolvan::AvailableUpdate& update = **outcome;
    std::printf("update %s %s %s %s\n", update.version.c_str(), update.url.c_str(),
                update.sha256.c_str(), update.format.c_str());
  }
  return 0;
}

int download(const char* url, const char* sha256, const char* format) {
  const auto file = tolvan::download_installer(url, sha256, format);
  if (!file) {
    std::printf("error %s\n", file.error().c_str());
  } else {
    std::printf("file %s\n", file->c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "check" && argc == 2) {
    return check();
  }
  if (command == "download" && argc == 5) {
    return download(argv[2], argv[3], argv[4]);
  }
  std::fprintf(stderr, "usage: release_probe check | download URL SHA256 FORMAT\n");
  return 2;
}
