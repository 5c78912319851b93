/*
 * Reads the process's arguments from /proc/self/cmdline, its working directory, and its executable
 * path from the /proc/self/exe link, and tests whether a string is a plain identifier.
 */
#include "framework/posix/process.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <memory>

#include "framework/base/os_error.h"

namespace fw::posix {

std::vector<std::string> process_command_line() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Every argument is followed by a NUL, empty ones included.
  std::vector<std::string> args;
  std::size_t start = 0;
  // Empty arguments are kept: the bytes a, NUL, NUL, b, NUL give "a", "" and "b", and the last NUL
  // starts no extra argument.
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos)
      end = raw.size();
    args.emplace_back(raw, start, end - start);
    start = end + 1;
  }
  return args;
}

std::string process_working_directory() {
  std::unique_ptr<char, decltype(&free)> path(getcwd(nullptr, 0), &free);
  return path ? std::string(path.get()) : std::string();
}

Result<std::string> process_executable() {
  char path[PATH_MAX];
  const ssize_t size = readlink("/proc/self/exe", path, sizeof path);
  if (size < 0)
    return fail(os_error_text(errno));
  // A link text that fills the buffer may have been cut short, so it is refused.
  if (static_cast<std::size_t>(size) == sizeof path)
    return fail(os_error_text(ENAMETOOLONG));
  return std::string(path, static_cast<std::size_t>(size));
}

// A plain identifier is 1 to 200 ASCII letters, digits, dots, hyphens and underscores that does
// not start with a dot or hyphen; e.g. "app-1.x" passes, while ".hidden" and "a b" fail.
bool is_plain_identifier(std::string_view identifier) {
  if (identifier.empty() || identifier.size() > 200)
    return false;
  if (identifier.front() == '.' || identifier.front() == '-')
    return false;
  for (char c : identifier) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain)
      return false;
  }
  return true;
}

}  // namespace fw::posix
