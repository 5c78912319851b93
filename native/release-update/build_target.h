#pragma once

#include <string_view>

#include "config/version.h"

namespace tolvan {

// What an update check compares against: the running build and the system it was built for.
inline constexpr std::string_view installed_version = build_version;
#if defined(_WIN32)
inline constexpr std::string_view platform_key = "windows";
#else
inline constexpr std::string_view platform_key = "linux";
#endif
inline constexpr std::string_view processor_name = "x86_64";

}  // namespace tolvan
