#include "native/desktop-updates/relaunch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "framework/app/fatal.h"
#include "native/desktop-updates/process_spawn.h"

namespace tolvan {
namespace {

constexpr std::string_view self_link = "/proc/self/exe";
constexpr std::string_view deleted_mark = " (deleted)";

}  // namespace

std::string relaunch_path(std::string_view link_text, bool running_file_deleted) {
  if (running_file_deleted && link_text.ends_with(deleted_mark))
    link_text.remove_suffix(deleted_mark.size());
  return std::string(link_text);
}

std::optional<std::string> own_executable_path() {
  char text[PATH_MAX];
  const ssize_t size = readlink(self_link.data(), text, sizeof text);
  if (size < 0 || static_cast<std::size_t>(size) == sizeof text)
    return std::nullopt;
  // The link still reaches the running file: without names left, it has been deleted.
  struct stat running {};
  const bool deleted = stat(self_link.data(), &running) == 0 && running.st_nlink == 0;
  return relaunch_path(std::string_view(text, static_cast<std::size_t>(size)), deleted);
}

void relaunch_app() {
  if (auto path = own_executable_path()) {
    // The new process is neither waited for nor kept: a failure to start it is not reported.
    static_cast<void>(start_process(*path, {}));
  }
  fw::app::exit_now(0);
}

}  // namespace tolvan
