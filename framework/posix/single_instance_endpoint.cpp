/*
 * Sets up the per-user meeting place for one application's processes: a private directory holding
 * a lock file taken with flock and a Unix socket. prepare_instance_endpoint checks the directory
 * once. The lock, connect and listen calls then derive their paths from the endpoint it returns,
 * and socket_address rejects any path that does not fit in sockaddr_un.
 */
#include "framework/posix/single_instance_endpoint.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "framework/os/os_error.h"

namespace fw::posix {
namespace {

Error os_failure(std::string_view what, int code) {
  return fail(std::string(what) + ": " + os::error_text(code));
}

std::string endpoint_directory(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute runtime directory is used. An unset, empty or relative value falls back to a
  // /tmp path that the uid suffix makes per user, e.g. "/tmp/com.example.app-1000".
  if (runtime != nullptr && runtime[0] == '/') {
    return std::string(runtime) + "/" + std::string(identifier);
  }
  return "/tmp/" + std::string(identifier) + "-" + std::to_string(getuid());
}

Result<sockaddr_un> socket_address(const InstanceEndpoint& endpoint) {
  const std::string path = endpoint.socket_path();
  sockaddr_un address{};
  // sun_path also needs room for the terminating NUL, so a path whose length equals the array size
  // is already too long; the memcpy below copies size()+1 bytes to include it.
  if (path.size() >= sizeof address.sun_path)
    return fail("socket path too long: " + path);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

Result<UniqueFd> stream_socket() {
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd)
    return os_failure("socket", errno);
  return fd;
}

}  // namespace

Result<InstanceEndpoint> prepare_instance_endpoint(std::string_view identifier) {
  InstanceEndpoint endpoint{endpoint_directory(identifier)};
  // EEXIST is accepted because a directory left by an earlier run is reused; the ownership and
  // mode checks below decide whether it can be used.
  if (mkdir(endpoint.directory.c_str(), 0700) != 0 && errno != EEXIST) {
    return os_failure(endpoint.directory, errno);
  }
  // O_NOFOLLOW refuses a symlink planted in place of the directory.
  UniqueFd dir(open(endpoint.directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir)
    return os_failure(endpoint.directory, errno);
  struct stat info {};
  if (fstat(dir.get(), &info) != 0)
    return os_failure(endpoint.directory, errno);
  if (info.st_uid != geteuid())
    return fail(endpoint.directory + " belongs to another user");
  // Any group or other permission bit is refused rather than tightened, so a leftover 0755
  // directory fails.
  if ((info.st_mode & 077) != 0)
    return fail(endpoint.directory + " is open to other users");
  // The socket path length is checked once here, so an unusable identifier fails before any lock
  // is taken rather than at connect or bind.
  FW_CHECK(socket_address(endpoint));
  return endpoint;
}

Result<UniqueFd> try_instance_lock(const InstanceEndpoint& endpoint) {
  const std::string path = endpoint.lock_path();
  UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd)
    return os_failure(path, errno);
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    // Only EWOULDBLOCK means another holder. The descriptor is then closed and the caller gets an
    // empty one, not an error.
    if (errno == EWOULDBLOCK)
      return UniqueFd();
    return os_failure(path, errno);
  }
  return fd;
}

Result<UniqueFd> connect_to_instance(const InstanceEndpoint& endpoint) {
  FW_TRY(const sockaddr_un address, socket_address(endpoint));
  FW_TRY(UniqueFd fd, stream_socket());
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return os_failure("connect", errno);
  }
  return fd;
}

Result<UniqueFd> listen_at(const InstanceEndpoint& endpoint) {
  FW_TRY(const sockaddr_un address, socket_address(endpoint));
  FW_TRY(UniqueFd fd, stream_socket());
  // bind fails on an existing path, so the file an ended instance left must go first; ENOENT just
  // means there was none.
  if (unlink(address.sun_path) != 0 && errno != ENOENT)
    return os_failure("unlink", errno);
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return os_failure("bind", errno);
  }
  if (listen(fd.get(), SOMAXCONN) != 0)
    return os_failure("listen", errno);
  return fd;
}

}  // namespace fw::posix
