/*
 * Picks the installer's file-name extension: `format` when it holds only letters, digits, dots,
 * dashes and underscores, else a known ending of the URL, else "bin".
 */
#include <algorithm>

#include "native/release-update/installer_download.h"

namespace tolvan {
namespace {

bool is_plain_name(std::string_view format) {
  return !format.empty() && std::ranges::all_of(format, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

}  // namespace

std::string installer_kind(std::string_view url, std::string_view format) {
  if (is_plain_name(format)) {
    return std::string(format);
  }
  for (std::string_view kind : {"dmg", "exe", "deb", "rpm", "AppImage"}) {
    // The kind must follow a dot and match in case: "x/app.exe" gives "exe", while "x/appexe",
    // "x/app.appimage" and "x/app.exe?v=1" all fall through to "bin".
    if (url.size() > kind.size() && url.ends_with(kind) &&
        url[url.size() - kind.size() - 1] == '.') {
      return std::string(kind);
    }
  }
  return "bin";
}

}  // namespace tolvan
