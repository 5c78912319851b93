/*
 * Runs the running instance's server thread. start binds the socket and a wake pipe, then launches
 * serve, which polls the pipe, the listening socket and every pending sender. A sender's bytes are
 * read until its frame is complete, then decoded; a good launch is answered with reply_received
 * and posted to the main thread. There the receiver runs and reply_done goes back over the shared
 * connection. The destructor writes to the pipe to stop serve, joins the thread, then removes the
 * socket file.
 */
#include "framework/posix/single_instance_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "framework/app/main_thread.h"
#include "framework/os/os_error.h"
#include "framework/posix/single_instance_io.h"
#include "framework/posix/single_instance_message.h"

namespace fw::posix {
namespace {

// How long a peer may take to send its frame, and how many peers may be sending at once.
constexpr auto send_time_limit = std::chrono::seconds(2);
// Once this many senders are pending, new connections are accepted and closed at once.
constexpr std::size_t max_senders = 16;

bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // A peer is kept only when the kernel-reported uid equals this process's effective uid.
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// One peer whose frame is still arriving.
struct Sender {
  UniqueFd fd;
  Deadline deadline;
  std::string bytes;
  // expected starts at 8 for the header and becomes 8 plus the announced payload once header_read
  // is set.
  std::size_t expected = launch_header_size;  // header, then header plus payload
  bool header_read = false;
};

enum class Progress { More, Complete, Drop };

// Reads what has arrived, never past the end of the frame.
Progress read_available(Sender& sender) {
  for (;;) {
    const std::size_t have = sender.bytes.size();
    // Growing the buffer to the frame end lets recv write in place and never ask for bytes past
    // the frame; the resize below trims it back to what actually arrived.
    sender.bytes.resize(sender.expected);
    const ssize_t got =
        recv(sender.fd.get(), sender.bytes.data() + have, sender.expected - have, MSG_DONTWAIT);
    // errno is saved before resize, which may allocate and change it.
    const int error = errno;
    sender.bytes.resize(have + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0)
      return Progress::Drop;
    if (got < 0)
      return error == EAGAIN || error == EINTR ? Progress::More : Progress::Drop;
    if (sender.bytes.size() < sender.expected)
      continue;
    if (sender.header_read)
      return Progress::Complete;
    auto payload = launch_payload_size(sender.bytes);
    if (!payload)
      return Progress::Drop;
    sender.header_read = true;
    sender.expected = launch_header_size + *payload;
    // An empty payload completes at the header, but decode then refuses it for lacking a working
    // directory, so the connection closes unanswered.
    if (*payload == 0)
      return Progress::Complete;
  }
}

}  // namespace

Result<std::unique_ptr<LaunchListener>> LaunchListener::start(InstanceEndpoint endpoint,
                                                              UniqueFd lock, Receiver receiver) {
  FW_TRY(UniqueFd socket, listen_at(endpoint));
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0)
    return fail("pipe: " + os::error_text(errno));
  std::unique_ptr<LaunchListener> listener(
      new LaunchListener(std::move(endpoint), std::move(lock), std::move(socket), UniqueFd(wake[0]),
                         UniqueFd(wake[1]), std::move(receiver)));
  // The thread keeps a raw pointer; the destructor joins it before any member is destroyed, so
  // every use falls within the listener's lifetime.
  listener->thread_ = std::thread([raw = listener.get()] { raw->serve(); });
  return listener;
}

LaunchListener::LaunchListener(InstanceEndpoint endpoint, UniqueFd lock, UniqueFd socket,
                               UniqueFd wake_read, UniqueFd wake_write, Receiver receiver)
    : endpoint_(std::move(endpoint)),
      lock_(std::move(lock)),
      socket_(std::move(socket)),
      wake_read_(std::move(wake_read)),
      wake_write_(std::move(wake_write)),
      receiver_(std::move(receiver)) {}

LaunchListener::~LaunchListener() {
  // One byte in the wake pipe makes polled[0] ready, which ends serve; join then waits for that
  // return.
  static_cast<void>(write(wake_write_.get(), "x", 1));
  thread_.join();
  // Still the lock holder here, so the socket file is ours to remove.
  unlink(endpoint_.socket_path().c_str());
}

void LaunchListener::serve() {
  std::vector<Sender> senders;
  std::vector<pollfd> polled;
  for (;;) {
    polled.assign({{wake_read_.get(), POLLIN, 0}, {socket_.get(), POLLIN, 0}});
    Deadline next = Deadline::max();
    for (const auto& sender : senders) {
      polled.push_back({sender.fd.get(), POLLIN, 0});
      next = std::min(next, sender.deadline);
    }
    const int ready =
        poll(polled.data(), polled.size(), senders.empty() ? -1 : std::max(poll_timeout(next), 1));
    if (ready < 0 && errno != EINTR)
      return;
    // Any event on the wake pipe, hang-up included, ends the thread.
    if (polled[0].revents != 0)
      return;

    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < senders.size(); ++i) {
      Sender& sender = senders[i];
      Progress progress = Progress::More;
      // Senders sit in polled from index 2 in the same order, because new ones are appended only
      // after this loop.
      if (polled[i + 2].revents != 0)
        progress = read_available(sender);
      if (progress == Progress::More && now >= sender.deadline)
        progress = Progress::Drop;
      if (progress == Progress::More)
        continue;
      if (progress == Progress::Complete) {
        auto launch =
            decode_launch_payload(std::string_view(sender.bytes).substr(launch_header_size));
        if (launch) {
          send_byte_now(sender.fd.get(), reply_received);
          // The connection moves into a shared pointer so the posted task can send reply_done
          // later. sender.fd is left empty, so the reset below closes nothing.
          auto connection = std::make_shared<UniqueFd>(std::move(sender.fd));
          app::post_to_main(
              [receiver = receiver_, connection, launch = std::move(launch).value()]() mutable {
                receiver(std::move(launch));
                send_byte_now(connection->get(), reply_done);
              });
        }
      }
      // Every sender that reaches this point, whether completed, failed at decode or dropped, gets
      // an empty fd, which is what erase_if removes.
      sender.fd.reset();
    }
    std::erase_if(senders, [](const Sender& sender) { return !sender.fd; });

    if ((polled[1].revents & POLLIN) != 0) {
      UniqueFd peer(accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      // A refused peer is closed when it goes out of scope.
      if (peer && same_user(peer.get()) && senders.size() < max_senders) {
        senders.push_back({std::move(peer), now + send_time_limit, {}});
      }
    }
  }
}

}  // namespace fw::posix
