/*
 * Reads facts about the running process from /proc and the C library, namely its arguments,
 * working directory and executable path, and ends it after flushing the standard streams. The
 * executable path is the /proc/self/exe link text, with the deleted mark dropped only when stat
 * through the link finds no names left.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "framework/os/os_error.h"
#include "framework/os/process.h"
#include "framework/posix/os/executable_link.h"

namespace fw::posix {

std::string path_from_executable_link(std::string_view link_text, bool running_file_deleted) {
  constexpr std::string_view kDeletedMark = " (deleted)";
  // Both conditions are required: an existing file really named "odd (deleted)" keeps its whole
  // name.
  if (running_file_deleted && link_text.ends_with(kDeletedMark))
    link_text.remove_suffix(kDeletedMark.size());
  return std::string(link_text);
}

}  // namespace fw::posix

namespace fw::os {

std::vector<std::string> command_line() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Every argument is followed by a NUL, empty ones included.
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos)
      end = raw.size();
    args.emplace_back(raw, start, end - start);
    start = end + 1;
  }
  return args;
}

std::string working_directory() {
  std::unique_ptr<char, decltype(&free)> path(getcwd(nullptr, 0), &free);
  // getcwd with a null buffer allocates the result; a failure gives an empty string.
  return path ? std::string(path.get()) : std::string();
}

Result<std::string> own_executable() {
  constexpr char kSelfLink[] = "/proc/self/exe";
  char text[PATH_MAX];
  const ssize_t size = readlink(kSelfLink, text, sizeof text);
  if (size < 0)
    return fail(error_text(errno));
  // A result that fills the whole buffer may have been cut short, because readlink does not report
  // that.
  if (static_cast<std::size_t>(size) == sizeof text)
    return fail(error_text(ENAMETOOLONG));
  // The link still reaches the running file: without names left, it has been deleted.
  struct stat running {};
  const bool deleted = stat(kSelfLink, &running) == 0 && running.st_nlink == 0;
  return posix::path_from_executable_link(std::string_view(text, static_cast<std::size_t>(size)),
                                          deleted);
}

void exit_now(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // _exit skips atexit handlers and static destructors, so the buffered streams are flushed first.
  _exit(code);
}

}  // namespace fw::os
