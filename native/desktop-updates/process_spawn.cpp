/*
 * Starts a program with posix_spawn, giving it default signal handling and only the three standard
 * descriptors. Two RAII holders own the spawn file actions and attributes, so every early return
 * destroys them. The pid is returned without waiting, and each failure carries the system's text
 * for the returned error number.
 */
#include "native/desktop-updates/process_spawn.h"

#include <signal.h>
#include <spawn.h>

#include "framework/base/os_error.h"

// posix_spawn takes the environment explicitly; passing environ gives the child this process's
// environment.
extern char** environ;

namespace tolvan {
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

fw::Error os_failure(int code) {
  return fw::fail(fw::os_error_text(code));
}

}  // namespace

fw::Result<pid_t> start_process(const std::string& path, const std::vector<std::string>& args) {
  FileActions files;
  // Descriptors of this process that lack close-on-exec (the toolkit's, a library's) stay here.
  if (int error = posix_spawn_file_actions_addclosefrom_np(&files.actions, 3); error != 0)
    return os_failure(error);

  Attributes attributes;
  // An empty mask leaves no signal blocked in the child, and a full set under SETSIGDEF resets
  // every signal to its default action. Neither set takes effect unless the flags below are set.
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

  // argv[0] is the path itself; the c_str pointers stay valid because path and args outlive the
  // spawn call.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  // The argument array must end with a null pointer.
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn returns its error number rather than setting errno, and an exec that fails, for a
  // file that is no program, is reported here.
  if (int error = posix_spawn(&pid, path.c_str(), &files.actions, &attributes.attributes,
                              argv.data(), environ);
      error != 0) {
    return os_failure(error);
  }
  return pid;
}

}  // namespace tolvan
