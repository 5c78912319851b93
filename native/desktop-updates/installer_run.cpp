/*
 * Runs a downloaded installer silently and turns how it ended into a result. run_windows_installer
 * first adds the owner's execute bit, then runs the file with /S and waits. A start failure, a
 * signal and a non-zero exit code each get their own message. install_update_blocking wraps any
 * run function so the file is deleted afterwards, whatever the run did.
 */
#include "native/desktop-updates/installer_run.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <variant>

#include "framework/os/child_process.h"
#include "framework/os/files.h"
#include "framework/os/os_error.h"

namespace tolvan {
namespace {

// Prefix for every failure before the installer ran, the execute-bit step included.
fw::Error not_started(const std::string& reason) {
  return fw::fail("Failed to execute Windows installer: " + reason);
}

fw::Result<void> make_owner_executable(const std::filesystem::path& installer) {
  std::error_code error;
  // perm_options::add keeps the existing bits; the error_code overload reports a failure, such as
  // a missing file, instead of throwing.
  std::filesystem::permissions(installer, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add, error);
  if (error)
    return not_started(fw::os::error_text(error.value()));
  return fw::success();
}

}  // namespace

fw::Result<void> run_windows_installer(const std::filesystem::path& installer) {
  FW_CHECK(make_owner_executable(installer));
  // An error here means the program did not start; otherwise the value tells a signal from a
  // normal exit.
  auto ended = fw::os::run_and_wait(installer.string(), {"/S"});
  if (!ended)
    return not_started(ended.error());
  if (const auto* signalled = std::get_if<fw::os::Signalled>(&*ended)) {
    return fw::fail("Windows installer was ended by signal " + std::to_string(signalled->signal) +
                    " (" + signalled->description + ")");
  }
  // Past the Signalled case the variant is read as Exited.
  const std::int32_t code = std::get<fw::os::Exited>(*ended).code;
  if (code != 0)
    return fw::fail("Windows installer exited with code " + std::to_string(code));
  return fw::success();
}

fw::Result<void> install_update_blocking(
    const std::filesystem::path& installer,
    const std::function<fw::Result<void>(const std::filesystem::path&)>& run) {
  // Deleted on every way out, a run that throws included.
  struct Removal {
    const std::filesystem::path& file;
    // The destructor also runs during stack unwinding, so an exception thrown by run still deletes
    // the file.
    ~Removal() { fw::os::remove_file_quietly(file); }
  } removal{installer};
  return run(installer);
}

}  // namespace tolvan
