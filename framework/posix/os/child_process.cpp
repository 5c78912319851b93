/*
 * Starts programs with posix_spawn, either waiting to report how they ended or leaving them
 * running. start closes inherited descriptors from 3 upward, clears the signal mask, resets every
 * signal to its default action, and passes the path as argv[0], then the arguments, with this
 * process's environment. wait_for_end retries waitpid across interruptions. Every failure becomes
 * an error carrying the system's text for its code.
 */
#include "framework/os/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>

#include <cerrno>

#include "framework/os/os_error.h"

extern char** environ;

namespace fw::os {
namespace {

// Owners of the two spawn descriptions, destroyed once.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

struct Attributes {
  posix_spawnattr_t attributes;
  Attributes() { posix_spawnattr_init(&attributes); }
  ~Attributes() { posix_spawnattr_destroy(&attributes); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
};

Error os_failure(int code) {
  return fail(error_text(code));
}

Result<pid_t> start(const std::string& path, const std::vector<std::string>& args) {
  FileActions files;
  // Descriptors of this process that lack close-on-exec (the toolkit's, a library's) stay here.
  if (int error = posix_spawn_file_actions_addclosefrom_np(&files.actions, 3); error != 0)
    return os_failure(error);

  Attributes attributes;
  // Exec keeps both the blocked signals and any ignored dispositions, so without these sets the
  // child would inherit them; the flags set below make the spawn apply the sets.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes.attributes, &none);
  posix_spawnattr_setsigdefault(&attributes.attributes, &all);
  if (int error = posix_spawnattr_setflags(&attributes.attributes,
                                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
      error != 0) {
    return os_failure(error);
  }

  // argv points into path and args, which outlive the spawn call, and must end with a null
  // pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  if (int error = posix_spawn(&pid, path.c_str(), &files.actions, &attributes.attributes,
                              argv.data(), environ);
      error != 0) {
    return os_failure(error);
  }
  return pid;
}

Result<int> wait_for_end(pid_t pid) {
  int status = 0;
  // A signal caught during the wait gives EINTR, which repeats the wait instead of failing it.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return os_failure(errno);
  }
  return status;
}

}  // namespace

Result<ProcessEnd> run_and_wait(const std::string& path, const std::vector<std::string>& args) {
  FW_TRY(const pid_t pid, start(path, args));
  FW_TRY(const int status, wait_for_end(pid));
  // A child ended by a signal reports its number and the system's description, e.g. SIGKILL gives
  // 9 and "Killed"; otherwise the low 8 bits of the exit status, so "exit 255" gives 255.
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* description = sigdescr_np(signal);
    return ProcessEnd{Signalled{signal, description ? description : "unknown signal"}};
  }
  return ProcessEnd{Exited{static_cast<std::int32_t>(WEXITSTATUS(status))}};
}

Result<void> start_detached(const std::string& path, const std::vector<std::string>& args) {
  // Returns as soon as the spawn succeeds; the child is not waited for here.
  FW_CHECK(start(path, args));
  return success();
}

}  // namespace fw::os
