#include "native/release-update/package_format.h"

#include <sys/stat.h>

#include <cstdlib>

namespace tolvan {
namespace {

bool exists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0;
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
