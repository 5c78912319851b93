#pragma once

#include <filesystem>
#include <functional>

#include "framework/base/result.h"

namespace tolvan {

// Runs the installer at `installer` silently (its one argument "/S") and waits for it without a
// time limit. The downloaded file first gets its owner's execute bit, so a file that is no
// program (a package, say) fails to start with the system's text. Blocks: blocking pool only.
fw::Result<void> run_windows_installer(const std::filesystem::path& installer);

// Runs the installer with `run` and then deletes the file, whatever the run gave.
fw::Result<void> install_update_blocking(
    const std::filesystem::path& installer,
    const std::function<fw::Result<void>(const std::filesystem::path&)>& run);

}  // namespace tolvan
