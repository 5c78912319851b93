#pragma once

#include <optional>
#include <string_view>

namespace tolvan {

// The package format a Linux installation takes updates in: none inside an AppImage (APPIMAGE
// set, to anything), else "deb" where /usr/bin/dpkg exists, else "rpm" where /usr/bin/rpm does
// (links followed), else none.
std::optional<std::string_view> linux_package_format();

}  // namespace tolvan
