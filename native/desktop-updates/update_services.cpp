/*
 * Supplies the update flow's operations: a managed UpdateServices if the application holds one,
 * otherwise the system set that checks, downloads, runs the installer and relaunches.
 */
#include "native/desktop-updates/update_services.h"

#include "framework/app/instance_lock.h"
#include "native/desktop-updates/installer_run.h"
#include "native/desktop-updates/relaunch.h"
#include "native/release-update/build_target.h"
#include "native/release-update/installer_download.h"
#include "native/release-update/update_fetch.h"

namespace tolvan {

UpdateServices system_update_services() {
  return {
      [] { return fetch_available_update(installed_version, platform_key, processor_name); },
      [](const AvailableUpdate& update) {
        // The download is checked against the release's SHA-256 and uses its format.
        return download_installer(update.url, update.sha256, update.format);
      },
      [](const std::filesystem::path& installer) { return run_windows_installer(installer); },
      [](const fw::app::App& app) {
        // The new process must find the instance free, not hand its launch to this one.
        if (auto* lock = app.facility<fw::app::InstanceLock>())
          lock->give_up();
        // This runs whether or not the application has an instance lock.
        relaunch_app();
      },
  };
}

UpdateServices update_services(const fw::app::App& app) {
  // A managed set takes precedence over the system operations and is returned by value.
  if (auto managed = app.state<UpdateServices>())
    return *managed;
  return system_update_services();
}

}  // namespace tolvan
