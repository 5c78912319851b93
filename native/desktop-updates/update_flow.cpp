#include "native/desktop-updates/update_flow.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/app/dialog.h"
#include "framework/runtime/runtime.h"
#include "native/desktop-updates/installer_run.h"
#include "native/desktop-updates/task_outcome.h"
#include "native/desktop-updates/update_dialogs.h"
#include "native/desktop-updates/update_in_progress.h"
#include "native/desktop-updates/update_services.h"
#include "native/release-update/update_fetch.h"

namespace tolvan {
namespace {

using fw::app::MessageDialog;
using CheckOutcome = fw::Result<std::optional<AvailableUpdate>>;

// The outcome of the check job. A job that did not end normally reached no release service, and
// says so in the check's own words.
CheckOutcome check_outcome_of(fw::Result<CheckOutcome> joined) {
  if (!joined)
    return fw::fail(std::string(kServiceUnreachable));
  return std::move(joined).value();
}

// One update flow, from its claimed flag to one of its ends. Each step hands a copy of the flow
// on to the job or the dialog answer that continues it; the copies share one state.
class UpdateFlow {
 public:
  UpdateFlow(fw::app::App app, std::shared_ptr<UpdateInProgress> flag)
      : state_(std::make_shared<const State>(State{app, std::move(flag), update_services(app)})) {}

  void check(bool interactive) const {
    fw::runtime::spawn_blocking(state_->services.fetch_available_update)
        .then([flow = *this, interactive](fw::Result<CheckOutcome> joined) {
          flow.route_check(interactive, check_outcome_of(std::move(joined)));
        });
  }

 private:
  struct State {
    fw::app::App app;
    std::shared_ptr<UpdateInProgress> flag;
    UpdateServices services;
  };

  // A newer release is always offered; an interactive check shows that the build is current or
  // why the check failed and holds the flow until that notice is closed; a silent one ends.
  void route_check(bool interactive, CheckOutcome outcome) const {
    if (outcome && *outcome) {
      offer_update(std::move(**outcome));
    } else if (!interactive) {
      end();
    } else if (!outcome) {
      show(check_failed_dialog(outcome.error()), [flow = *this](bool) { flow.end(); });
    } else {
      show(up_to_date_dialog(), [flow = *this](bool) { flow.end(); });
    }
  }

  void offer_update(AvailableUpdate update) const {
    MessageDialog dialog = update_available_dialog(update.version);
    show(std::move(dialog), [flow = *this, update = std::move(update)](bool accepted) mutable {
      if (accepted) {
        flow.download(std::move(update));
      } else {
        flow.end();
      }
    });
  }

  void download(AvailableUpdate update) const {
    auto job = [download = state_->services.download_installer, update] {
      return download(update);
    };
    fw::runtime::spawn_blocking(std::move(job))
        .then([flow = *this, version = std::move(update.version)](
                  fw::Result<fw::Result<std::filesystem::path>> joined) mutable {
          auto installer = outcome_of(std::move(joined));
          if (!installer) {
            flow.fail(download_failed_dialog(installer.error()));
            return;
          }
          flow.install(std::move(version), std::move(installer).value());
        });
  }

  // Runs the verified installer, which is deleted after its run, and offers the restart.
  void install(std::string version, std::filesystem::path installer) const {
    auto job = [run = state_->services.run_installer, installer = std::move(installer)] {
      return install_update_blocking(installer, run);
    };
    fw::runtime::spawn_blocking(std::move(job))
        .then([flow = *this, version = std::move(version)](fw::Result<fw::Result<void>> joined) {
          auto installed = outcome_of(std::move(joined));
          if (!installed) {
            flow.fail(install_failed_dialog(installed.error()));
            return;
          }
          flow.offer_restart(version);
        });
  }

  void offer_restart(std::string_view version) const {
    show(restart_dialog(version), [flow = *this](bool accepted) {
      if (accepted) {
        flow.state_->services.relaunch(flow.state_->app);
      } else {
        flow.end();
      }
    });
  }

  // A failure notice ends the flow as soon as it is handed over, not when it is closed.
  void fail(MessageDialog notice) const {
    show(std::move(notice), [](bool) {});
    end();
  }

  // Hands a dialog to the dialog facility. When the event loop has already ended, nothing is shown
  // and `on_answer` never runs, so a flow waiting for that answer keeps the flag until the process
  // ends (which follows at once).
  void show(MessageDialog dialog, std::function<void(bool)> on_answer) const {
    if (auto* dialogs = state_->app.facility<fw::app::DialogFacility>())
      dialogs->show(std::move(dialog), std::move(on_answer));
  }

  void end() const { state_->flag->release(); }

  std::shared_ptr<const State> state_;
};

}  // namespace

void start_update_check(const fw::app::App& app, bool interactive) {
  auto flag = app.state<UpdateInProgress>();
  if (!flag || !flag->claim())
    return;
  UpdateFlow(app, std::move(flag)).check(interactive);
}

}  // namespace tolvan
