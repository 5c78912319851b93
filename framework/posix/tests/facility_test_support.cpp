/*
 * Runs tests that start this same test binary as child processes. TempDir gives a test a scratch
 * tree under /tmp, and its destructor deletes that tree depth-first. Helper spawns the binary with
 * a gtest filter set in the environment and captures the child's standard output through a pipe.
 * Everything read from the pipe is added to buffer_, and the report functions pick the lines
 * starting with '@' out of it. finish() drains the pipe to end of file before it reaps the child
 * and caches the exit status, so reports() after finish() sees the complete output.
 */
#include "framework/posix/tests/facility_test_support.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "framework/os/process.h"

extern char** environ;

namespace fw::posix::testing {
namespace {

void require(bool ok, const std::string& what) {
  if (!ok)
    throw std::runtime_error(what);
}

std::vector<std::string> report_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // getline also yields a last line that has no newline, so a report line still being written is
  // included as far as it has arrived.
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.front() == '@')
      lines.push_back(line);
  }
  return lines;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = "/tmp/fw-facility-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so pattern holds the created directory's name
  // afterwards.
  require(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  // FTW_DEPTH visits a directory's contents before the directory itself, so each directory is
  // empty when remove() reaches it. FTW_PHYS keeps symlinks from leading the walk out of the tree.
  // 16 bounds the descriptors nftw keeps open.
  nftw(
      path_.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
      16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::make_dir(const std::string& relative) const {
  std::string path = path_;
  std::size_t start = 0;
  // Creates each component in turn. For example, "a/b" makes path_/a and then path_/a/b. A
  // component that already exists passes through EEXIST.
  while (start < relative.size()) {
    // find gives npos for the last component, and min turns that into the string's end so substr
    // takes the rest.
    const std::size_t end = std::min(relative.find('/', start), relative.size());
    path += "/" + relative.substr(start, end - start);
    require(mkdir(path.c_str(), 0700) == 0 || errno == EEXIST, "mkdir " + path);
    start = end + 1;
  }
  return path;
}

std::string TempDir::write_file(const std::string& relative, const std::string& contents,
                                mode_t mode) const {
  const std::size_t slash = relative.rfind('/');
  if (slash != std::string::npos)
    make_dir(relative.substr(0, slash));
  const std::string path = path_ + "/" + relative;
  // The temporary stream is flushed and closed at the end of this statement, before chmod runs.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  // chmod runs after the write so the requested mode holds whatever the umask did to a newly
  // created file.
  require(chmod(path.c_str(), mode) == 0, "chmod " + path);
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened yields an empty string.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

Helper::Helper(Options options) {
  auto executable = os::own_executable();
  require(executable.ok(), "no executable path");
  // The test is chosen through the environment, so the command line is the program path and
  // exactly the extra arguments.
  argv_ = {*executable};
  argv_.insert(argv_.end(), options.extra_args.begin(), options.extra_args.end());
  // These overwrite any caller values of the same names. The second one lets a DISABLED_ helper
  // test actually run.
  options.env["GTEST_FILTER"] = options.test;
  options.env["GTEST_ALSO_RUN_DISABLED_TESTS"] = "1";

  std::vector<std::string> env_strings;
  // Inherited variables are kept unless options.env names them, so each name appears once and the
  // options win.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string item = *entry;
    if (!options.env.contains(item.substr(0, item.find('='))))
      env_strings.push_back(item);
  }
  for (const auto& [name, value] : options.env)
    env_strings.push_back(name + "=" + value);

  // These pointers point into argv_ and env_strings, which outlive the spawn call. Both arrays end
  // with nullptr as posix_spawn requires.
  std::vector<char*> argv_ptrs, env_ptrs;
  for (auto& arg : argv_)
    argv_ptrs.push_back(arg.data());
  argv_ptrs.push_back(nullptr);
  for (auto& item : env_strings)
    env_ptrs.push_back(item.data());
  env_ptrs.push_back(nullptr);

  int pipe_fds[2];
  // O_CLOEXEC keeps both ends out of the child except where dup2 places the write end on its
  // stdout.
  require(pipe2(pipe_fds, O_CLOEXEC) == 0, "pipe");
  output_.reset(pipe_fds[0]);
  // The parent's write end closes when the constructor returns. Then the reader sees end of file
  // once the child and its descendants have closed stdout.
  UniqueFd write_end(pipe_fds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
  if (!options.cwd.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  const int spawned =
      posix_spawn(&pid_, argv_ptrs[0], &actions, nullptr, argv_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  require(spawned == 0, "posix_spawn");
}

Helper::~Helper() {
  // status_ stays negative until finish() has reaped the child.
  if (status_ < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    finish();
  }
}

bool Helper::read_some(int timeout_ms) {
  pollfd entry{output_.get(), POLLIN, 0};
  // A timeout or poll error returns false here, and end of file or a read error returns false
  // below. Callers read false as "nothing more now".
  if (poll(&entry, 1, timeout_ms) <= 0)
    return false;
  char chunk[4096];
  const ssize_t got = read(output_.get(), chunk, sizeof chunk);
  if (got <= 0)
    return false;
  buffer_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

std::string Helper::wait_for_report(const std::string& prefix) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    for (const auto& line : report_lines(buffer_)) {
      // rfind with position 0 is a starts-with test. Rescanning from the start each round returns
      // the earliest matching line.
      if (line.rfind(prefix, 0) == 0)
        return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    // An empty result means the minute ran out, or the output ended without a matching report.
    if (left.count() <= 0 || !read_some(static_cast<int>(left.count())))
      return "";
  }
}

std::vector<std::string> Helper::reports_so_far() {
  // A zero timeout takes only what is already in the pipe.
  while (read_some(0)) {
  }
  return report_lines(buffer_);
}

int Helper::finish() {
  if (status_ < 0) {
    // Draining first keeps a child from blocking on a full pipe while the parent sits in waitpid.
    // Each read may wait up to a minute.
    while (read_some(60'000)) {
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // For example, a child killed by SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return status_;
}

std::vector<std::string> Helper::reports() {
  finish();
  return report_lines(buffer_);
}

}  // namespace fw::posix::testing
