#include "native/desktop-updates/installer_run.h"

#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "framework/base/os_error.h"
#include "native/desktop-updates/process_spawn.h"

namespace tolvan {
namespace {

fw::Error not_started(const std::string& reason) {
  return fw::fail("Failed to execute Windows installer: " + reason);
}

fw::Result<void> make_owner_executable(const std::filesystem::path& installer) {
  struct stat info {};
  if (stat(installer.c_str(), &info) != 0)
    return not_started(fw::os_error_text(errno));
  if (chmod(installer.c_str(), info.st_mode | S_IXUSR) != 0)
    return not_started(fw::os_error_text(errno));
  return fw::success();
}

fw::Result<int> wait_for_exit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return not_started(fw::os_error_text(errno));
  }
  return status;
}

}  // namespace

fw::Result<void> run_windows_installer(const std::filesystem::path& installer) {
  FW_CHECK(make_owner_executable(installer));
  auto started = start_process(installer.string(), {"/S"});
  if (!started)
    return not_started(started.error());
  FW_TRY(const int status, wait_for_exit(*started));
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* description = sigdescr_np(signal);
    return fw::fail("Windows installer was ended by signal " + std::to_string(signal) + " (" +
                    (description ? description : "unknown signal") + ")");
  }
  const auto code = static_cast<std::int32_t>(WEXITSTATUS(status));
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
    ~Removal() {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  } removal{installer};
  return run(installer);
}

}  // namespace tolvan
