#pragma once

#include <chrono>
#include <string_view>

namespace fw::posix {

using Deadline = std::chrono::steady_clock::time_point;

// Sends all of `bytes` unless the peer goes away or the deadline passes first.
bool send_all(int fd, std::string_view bytes, Deadline deadline);

// Sends one byte if the socket takes it at once; never blocks and never raises SIGPIPE.
void send_byte_now(int fd, char byte);

struct Received {
  enum class Kind { Byte, Closed, TimedOut } kind;
  char byte = 0;
};

// Waits for one byte until the deadline.
Received receive_byte(int fd, Deadline deadline);

// Milliseconds from now until `deadline` for poll(), at least 0.
int poll_timeout(Deadline deadline);

}  // namespace fw::posix
