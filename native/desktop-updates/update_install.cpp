/*
 * Carries an accepted update through download, install and restart offer, each wait on the
 * blocking pool. The download continuation hands the installer path to install_update, which
 * offers the restart. A failure at either step shows its notice and clears the flag at once.
 */
#include "native/desktop-updates/update_install.h"

#include <utility>

#include "framework/runtime/runtime.h"
#include "native/desktop-updates/installer_run.h"
#include "native/desktop-updates/task_outcome.h"
#include "native/desktop-updates/update_dialogs.h"
#include "native/desktop-updates/update_guard.h"
#include "native/desktop-updates/update_services.h"

namespace tolvan {

void download_and_install_update(fw::app::App app, AvailableUpdate update) {
  auto download = update_services(app).download_installer;
  // The job copies `update` when it is built, before the continuation's capture moves `version`
  // out of it, so the download still sees the full release.
  fw::runtime::spawn_blocking([download = std::move(download), update] { return download(update); })
      .then([app = std::move(app), version = std::move(update.version)](
                fw::Result<fw::Result<std::filesystem::path>> joined) mutable {
        auto installer = outcome_of(std::move(joined));
        // The notice is handed over first and the flag is cleared immediately, so a new check can
        // start while the notice is still open.
        if (!installer) {
          download_failed_notice(app, installer.error());
          end_update_flow();
          return;
        }
        // The release version travels with the installer path so the restart prompt can name it.
        install_update(std::move(app), std::move(version), std::move(installer).value());
      });
}

void install_update(fw::app::App app, std::string release_version,
                    std::filesystem::path installer) {
  auto run = update_services(app).run_installer;
  // The path is moved into the job, so only the blocking call holds it.
  fw::runtime::spawn_blocking([run = std::move(run), installer = std::move(installer)] {
    return install_update_blocking(installer, run);
  })
      .then([app = std::move(app),
             version = std::move(release_version)](fw::Result<fw::Result<void>> joined) {
        auto installed = outcome_of(std::move(joined));
        if (!installed) {
          install_failed_notice(app, installed.error());
          end_update_flow();
          return;
        }
        // This success path leaves the flag set here.
        restart_prompt(app, version);
      });
}

}  // namespace tolvan
