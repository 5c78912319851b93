#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "framework/app/app.h"
#include "framework/base/result.h"
#include "native/release-update/release_validation.h"

namespace tolvan {

// The operations of an update flow that reach the network, the installer or the process itself.
// All but `relaunch` block, and run on the runtime's blocking pool.
struct UpdateServices {
  // The outcome of one release check: the newer release, nothing when current, or the message.
  std::function<fw::Result<std::optional<AvailableUpdate>>()> fetch_available_update;
  // The verified installer of `update` in the temporary folder, or the message.
  std::function<fw::Result<std::filesystem::path>(const AvailableUpdate& update)>
      download_installer;
  // Runs the installer file and waits for it to end.
  std::function<fw::Result<void>(const std::filesystem::path& installer)> run_installer;
  // Starts the program anew and ends this process.
  std::function<void(const fw::app::App& app)> relaunch;
};

// The real operations of this build.
UpdateServices system_update_services();

// The services managed by `app` when it manages any (tests do), else the real ones.
UpdateServices update_services(const fw::app::App& app);

}  // namespace tolvan
