/*
 * Installs a desktop entry as the user's URL handler. The entry is written to a temporary file and
 * renamed into place. GIO then loads it back and sets it as the default application for each
 * scheme's MIME type.
 */
#include "framework/posix/deep_link_registration.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "framework/os/os_error.h"
#include "framework/posix/unique_fd.h"

namespace fw::posix {
namespace {

// This reads errno when called, so it must come right after the failing system call, before
// anything else can change errno.
Error os_failure() {
  return fail(os::error_text(errno));
}

// Writes a new file next to `path` and renames it over `path`, so readers see the old entry or
// the new one, and a symlink at `path` is replaced rather than followed.
Result<void> replace_file(const std::string& path, std::string_view contents) {
  std::string temporary = path + ".XXXXXX";
  // mkostemp fills in the six X's in the buffer itself and opens the file close-on-exec; the
  // mkstemp family creates files as mode 0600, which is why fchmod follows.
  UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd)
    return os_failure();
  auto written = [&]() -> Result<void> {
    if (fchmod(fd.get(), 0644) != 0)
      return os_failure();
    while (!contents.empty()) {
      const ssize_t n = write(fd.get(), contents.data(), contents.size());
      // An interrupted write took no bytes and is simply retried.
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        return os_failure();
      contents.remove_prefix(static_cast<std::size_t>(n));
    }
    // release hands the descriptor over to close so UniqueFd does not close it a second time;
    // close's result is checked because a write error can surface only there.
    if (close(fd.release()) != 0)
      return os_failure();
    if (rename(temporary.c_str(), path.c_str()) != 0)
      return os_failure();
    return success();
  }();
  // After any failure the temporary file is removed, so nothing is left beside the entry.
  if (!written)
    unlink(temporary.c_str());
  return written;
}

}  // namespace

std::string url_handler_entry_path(std::string_view identifier) {
  return std::string(g_get_user_data_dir()) + "/applications/" + std::string(identifier) +
         "-handler.desktop";
}

Result<void> register_url_handler(std::string_view identifier, const UrlHandlerEntry& entry) {
  const std::string path = url_handler_entry_path(identifier);
  // The folder is everything before the last '/', the applications folder; it is created with its
  // parents, owner-only.
  const std::string folder = path.substr(0, path.rfind('/'));
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
    return os_failure();
  FW_CHECK(replace_file(path, desktop_entry_text(entry)));

  g_autoptr(GDesktopAppInfo) info = g_desktop_app_info_new_from_filename(path.c_str());
  // GIO loads the written file back; a file it cannot read as a desktop entry fails here, before
  // any default is changed.
  if (info == nullptr)
    return fail("not a valid desktop entry: " + path);
  for (const auto& scheme : entry.schemes) {
    const std::string type = "x-scheme-handler/" + scheme;
    g_autoptr(GError) error = nullptr;
    // The loop stops at the first failure, and schemes set before it stay set.
    if (!g_app_info_set_as_default_for_type(G_APP_INFO(info), type.c_str(), &error)) {
      return fail(error->message);
    }
  }
  return success();
}

}  // namespace fw::posix
