/*
 * Decides the Linux package format from the APPIMAGE variable and two fixed tool paths, checking
 * the variable first.
 */
#include "native/release-update/package_format.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tolvan {
namespace {

bool exists(const char* path) {
  std::error_code ignored;
  // A filesystem error counts as the file being absent.
  return std::filesystem::exists(path, ignored);
}

}  // namespace

std::optional<std::string_view> linux_package_format() {
  if (std::getenv("APPIMAGE") != nullptr) {
    return std::nullopt;
  }
  if (exists("/usr/bin/dpkg")) {
    return "deb";
  }
  if (exists("/usr/bin/rpm")) {
    return "rpm";
  }
  return std::nullopt;
}

}  // namespace tolvan
