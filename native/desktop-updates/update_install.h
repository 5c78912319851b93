#pragma once

#include <filesystem>
#include <string>

#include "framework/app/app.h"
#include "native/release-update/release_validation.h"

namespace tolvan {

// The download task of an accepted update: downloads and verifies the installer, then runs it
// (the install step) and offers the restart. Every failure ends in its notice, and the flow ends
// as soon as that notice is shown. Returns at once; the network and the installer are waited on
// in the blocking pool, holding no worker.
void download_and_install_update(fw::app::App app, AvailableUpdate update);

// The install step: runs the verified `installer` on the blocking pool, deletes it, and shows the
// restart prompt for `release_version` or the installation failure.
void install_update(fw::app::App app, std::string release_version, std::filesystem::path installer);

}  // namespace tolvan
