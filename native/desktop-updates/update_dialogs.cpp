/*
 * Builds the message dialogs of an update flow. Each text is a concatenation of fixed phrases, the
 * caller's version or error, and the installed version. Notices carry no button pair, and prompts
 * pair their accept label with "Later".
 */
#include "native/desktop-updates/update_dialogs.h"

#include <string>
#include <utility>

#include "native/release-update/build_target.h"

namespace tolvan {
namespace {

using fw::app::MessageDialog;

// Separates the reason or offer from the advice or question that follows it.
constexpr std::string_view paragraph_break = "\n\n";

// Appends each part in order with no separators, so every space or break must be inside the parts
// themselves.
std::string text_of(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts)
    text += part;
  return text;
}

// No button pair is given, so the dialog keeps its standard single button.
MessageDialog notice(std::string title, std::string text) {
  return {std::move(title), std::move(text), MessageDialog::Kind::Info, std::nullopt};
}

// The accept label comes first in the pair and "Later" second, so an answer of true means
// accepted.
MessageDialog prompt(std::string title, std::string text, std::string accept) {
  return {std::move(title), std::move(text), MessageDialog::Kind::Info,
          std::pair<std::string, std::string>(std::move(accept), "Later")};
}

}  // namespace

MessageDialog up_to_date_dialog() {
  return notice("Tolvan Support Updates",
                text_of({"Tolvan Support ", installed_version, " is up to date."}));
}

// For example, error "timeout" gives "timeout", a blank line, then "Installed version: " followed
// by the installed version.
MessageDialog check_failed_dialog(std::string_view error) {
  return notice("Could Not Check for Updates",
                text_of({error, paragraph_break, "Installed version: ", installed_version}));
}

// Both versions appear, the offered release first, so the user can compare them before accepting.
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

}  // namespace tolvan
