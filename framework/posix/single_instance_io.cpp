/*
 * Nonblocking socket helpers that share a steady-clock deadline. Each call tries the operation at
 * once and, when it would block, polls for readiness with whatever time is left. This lets several
 * calls in a row split one deadline, as hand_over does with take_over_by.
 */
#include "framework/posix/single_instance_io.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace fw::posix {
namespace {

// Waits until `fd` is ready for `events`; false when the deadline passed.
bool wait_for(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, poll_timeout(deadline));
    if (ready > 0)
      return true;
    // EINTR retries with a freshly computed timeout; a timeout or any other poll error counts as a
    // missed deadline.
    if (ready == 0 || errno != EINTR)
      return false;
  }
}

}  // namespace

int poll_timeout(Deadline deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // Rounding up keeps a deadline 0.3 ms away from becoming a zero, nonblocking poll; a deadline
  // already past gives 0.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool send_all(int fd, std::string_view bytes, Deadline deadline) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (errno == EAGAIN || errno == EINTR) {
      if (!wait_for(fd, POLLOUT, deadline))
        return false;
    } else {
      return false;
    }
  }
  return true;
}

void send_byte_now(int fd, char byte) {
  static_cast<void>(send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT));
}

Received receive_byte(int fd, Deadline deadline) {
  for (;;) {
    char byte = 0;
    const ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
    if (got == 1)
      return {Received::Kind::Byte, byte};
    if (got == 0)
      return {Received::Kind::Closed};
    // A hard receive error is reported as Closed, the same as an orderly shutdown by the peer.
    if (errno != EAGAIN && errno != EINTR)
      return {Received::Kind::Closed};
    if (!wait_for(fd, POLLIN, deadline))
      return {Received::Kind::TimedOut};
  }
}

}  // namespace fw::posix
