#pragma once

#include <string>
#include <string_view>

#include "framework/base/result.h"
#include "framework/posix/unique_fd.h"

namespace fw::posix {

// Where the processes of one application meet, per user: a directory of mode 0700 holding the
// instance lock and the socket of the running instance.
struct InstanceEndpoint {
  std::string directory;

  std::string lock_path() const { return directory + "/lock"; }
  std::string socket_path() const { return directory + "/socket"; }
};

// Creates or checks the directory: `$XDG_RUNTIME_DIR/<identifier>` when that variable holds an
// absolute path, else `/tmp/<identifier>-<uid>`. It must be a real directory (not a symlink),
// owned by this user and closed to everybody else.
Result<InstanceEndpoint> prepare_instance_endpoint(std::string_view identifier);

// Takes the instance lock without waiting. An empty descriptor means another process holds it.
// The kernel releases the lock when its holder ends, however it ends.
Result<UniqueFd> try_instance_lock(const InstanceEndpoint& endpoint);

// A stream socket connected to the running instance, or an error when nobody listens.
Result<UniqueFd> connect_to_instance(const InstanceEndpoint& endpoint);

// A listening socket at the endpoint, replacing a socket file that an ended instance left. Only
// the lock holder may call it.
Result<UniqueFd> listen_at(const InstanceEndpoint& endpoint);

}  // namespace fw::posix
