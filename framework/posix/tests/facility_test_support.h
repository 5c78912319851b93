#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "framework/posix/unique_fd.h"

namespace fw::posix::testing {

// A fresh directory under the system temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Creates the directory `relative` (and its parents) inside; gives its path.
  std::string make_dir(const std::string& relative) const;
  // Writes `contents` to the file `relative` inside; gives its path.
  std::string write_file(const std::string& relative, const std::string& contents,
                         mode_t mode = 0644) const;

 private:
  std::string path_;
};

std::string read_file(const std::string& path);

// This test binary running one of its disabled helper tests in a process of its own. Helpers
// report on standard output in lines that start with "@".
class Helper {
 public:
  struct Options {
    std::string test;                        // "Suite.DISABLED_Name"
    std::map<std::string, std::string> env;  // added to this process's environment
    std::vector<std::string> extra_args;     // after the program path
    std::string cwd;                         // empty: this process's
  };

  explicit Helper(Options options);
  ~Helper();  // kills a helper still running
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  // The command line the helper was started with, program path first.
  const std::vector<std::string>& argv() const { return argv_; }
  pid_t pid() const { return pid_; }

  // Reads output until a report line starting with `prefix` arrives; that line, or "" when the
  // helper ended (or a minute passed) first.
  std::string wait_for_report(const std::string& prefix);
  // Report lines that have arrived so far, without waiting.
  std::vector<std::string> reports_so_far();
  // Waits for the end; the exit code, or 128 + signal number.
  int finish();
  std::vector<std::string> reports();

 private:
  bool read_some(int timeout_ms);

  std::vector<std::string> argv_;
  pid_t pid_ = -1;
  UniqueFd output_;
  std::string buffer_;
  int status_ = -1;
};

// The value of an environment variable, or "" when it is not set.
std::string env_or_empty(const char* name);

}  // namespace fw::posix::testing
