/*
 * Deep-link support for a freedesktop.org desktop. The identifier must be usable as a file name,
 * the command line comes from the system, and registration writes one desktop entry that points at
 * the running executable.
 */
#include "framework/posix/deep_link.h"

#include "framework/os/process.h"
#include "framework/posix/deep_link_registration.h"
#include "framework/posix/identifier.h"

namespace fw::posix {

Result<void> DeepLinkFacility::check_settings(const app::DeepLinkSettings& settings) const {
  if (!is_plain_identifier(settings.identifier)) {
    return fail("the application identifier `" + settings.identifier +
                "` cannot name a desktop entry");
  }
  return success();
}

std::vector<std::string> DeepLinkFacility::process_command_line() const {
  return os::command_line();
}

Result<void> DeepLinkFacility::register_all() {
  app::DeepLinkSettings registered = settings();
  // With no schemes, nothing is written and the executable is never looked up.
  if (registered.schemes.empty())
    return success();
  FW_TRY(std::string executable, os::own_executable());
  return register_url_handler(
      registered.identifier,
      {std::move(executable), std::move(registered.display_name), std::move(registered.schemes)});
}

}  // namespace fw::posix
