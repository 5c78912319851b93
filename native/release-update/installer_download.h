#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/base/result.h"

namespace tolvan {

// The file-name extension of the installer: `format` when it is a plain name, else taken from the
// ending of `url`.
std::string installer_kind(std::string_view url, std::string_view format);

// The one deadline of a download, for its whole exchange.
inline constexpr std::chrono::seconds kDownloadDeadline{300};

// Downloads the installer at `url` into the temporary folder and checks it against `sha256`. The
// result is the verified file, or the failure's message. Blocks until the exchange has ended
// (`deadline` at most): call it from the runtime's blocking pool.
fw::Result<std::filesystem::path> download_installer(
    std::string_view url, std::string_view sha256, std::string_view format,
    std::chrono::milliseconds deadline = kDownloadDeadline);

}  // namespace tolvan
