#include "native/desktop-updates/update_dialogs.h"

#include <functional>
#include <string>
#include <utility>

#include "native/desktop-updates/update_guard.h"
#include "native/desktop-updates/update_install.h"
#include "native/desktop-updates/update_services.h"
#include "native/release-update/build_target.h"

namespace tolvan {
namespace {

using fw::app::MessageDialog;

constexpr std::string_view paragraph_break = "\n\n";

std::string text_of(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts)
    text += part;
  return text;
}

MessageDialog notice(std::string title, std::string text) {
  return {std::move(title), std::move(text), MessageDialog::Kind::Info, std::nullopt};
}

MessageDialog prompt(std::string title, std::string text, std::string accept) {
  return {std::move(title), std::move(text), MessageDialog::Kind::Info,
          std::pair<std::string, std::string>(std::move(accept), "Later")};
}

void show(const fw::app::App& app, MessageDialog dialog, std::function<void(bool)> on_answer) {
  if (auto* dialogs = app.facility<fw::app::DialogFacility>())
    dialogs->show(std::move(dialog), std::move(on_answer));
}

}  // namespace

MessageDialog up_to_date_dialog() {
  return notice("Tolvan Support Updates",
                text_of({"Tolvan Support ", installed_version, " is up to date."}));
}

MessageDialog check_failed_dialog(std::string_view error) {
  return notice("Could Not Check for Updates",
                text_of({error, paragraph_break, "Installed version: ", installed_version}));
}

MessageDialog update_available_dialog(std::string_view release_version) {
  return prompt(
      "Tolvan Support Update Available",
      text_of({"Tolvan Support ", release_version, " is available. You have ", installed_version,
               ".", paragraph_break, "Would you like to install the update now?"}),
      "Install Update");
}

MessageDialog download_failed_dialog(std::string_view error) {
  return notice("Update Download Failed",
                text_of({"Could not download update: ", error, paragraph_break,
                         "Please check your internet connection and try again."}));
}

MessageDialog install_failed_dialog(std::string_view error) {
  return notice("Update Installation Failed",
                text_of({"Could not complete update installation: ", error, paragraph_break,
                         "You can continue using the current version."}));
}

MessageDialog restart_dialog(std::string_view release_version) {
  return prompt("Update Ready",
                text_of({"Tolvan Support ", release_version, " was installed successfully.",
                         paragraph_break, "Restart Tolvan Support now to finish updating?"}),
                "Restart Now");
}

void up_to_date_notice(const fw::app::App& app) {
  show(app, up_to_date_dialog(), on_check_notice_closed);
}

void check_failed_notice(const fw::app::App& app, std::string_view error) {
  show(app, check_failed_dialog(error), on_check_notice_closed);
}

void update_available_prompt(const fw::app::App& app, AvailableUpdate update) {
  MessageDialog dialog = update_available_dialog(update.version);
  show(app, std::move(dialog), [app, update = std::move(update)](bool accepted) mutable {
    on_install_prompt_answer(app, std::move(update), accepted);
  });
}

void download_failed_notice(const fw::app::App& app, std::string_view error) {
  show(app, download_failed_dialog(error), on_failure_notice_closed);
}

void install_failed_notice(const fw::app::App& app, std::string_view error) {
  show(app, install_failed_dialog(error), on_failure_notice_closed);
}

void restart_prompt(const fw::app::App& app, std::string_view release_version) {
  show(app, restart_dialog(release_version),
       [app](bool accepted) { on_restart_prompt_answer(app, accepted); });
}

void on_check_notice_closed(bool) {
  end_update_flow();
}

void on_install_prompt_answer(const fw::app::App& app, AvailableUpdate update, bool accepted) {
  if (accepted) {
    download_and_install_update(app, std::move(update));
  } else {
    end_update_flow();
  }
}

void on_failure_notice_closed(bool) {}

void on_restart_prompt_answer(const fw::app::App& app, bool accepted) {
  if (accepted) {
    update_services(app).relaunch(app);
  } else {
    end_update_flow();
  }
}

}  // namespace tolvan
