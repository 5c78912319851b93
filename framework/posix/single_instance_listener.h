#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "framework/base/result.h"
#include "framework/posix/single_instance_endpoint.h"
#include "framework/posix/single_instance_message.h"
#include "framework/posix/unique_fd.h"

namespace fw::posix {

// The running instance's side of the hand-over. It holds the instance lock and serves the socket
// on a thread of its own, so that a slow, silent or hostile peer never holds the event loop:
// peers of other users are dropped on accept, each peer has a short time to send one well-formed
// frame within the size cap, and anything else closes its connection unanswered.
class LaunchListener {
 public:
  // Runs on the event-loop thread, once per accepted launch, in order of arrival.
  using Receiver = std::function<void(LaunchRecord)>;

  // `lock` must hold the instance lock of `endpoint`.
  static Result<std::unique_ptr<LaunchListener>> start(InstanceEndpoint endpoint, UniqueFd lock,
                                                       Receiver receiver);
  // Stops serving, removes the socket file and releases the lock.
  ~LaunchListener();

  LaunchListener(const LaunchListener&) = delete;
  LaunchListener& operator=(const LaunchListener&) = delete;

 private:
  LaunchListener(InstanceEndpoint endpoint, UniqueFd lock, UniqueFd socket, UniqueFd wake_read,
                 UniqueFd wake_write, Receiver receiver);
  void serve();

  InstanceEndpoint endpoint_;
  UniqueFd lock_;
  UniqueFd socket_;
  UniqueFd wake_read_;
  UniqueFd wake_write_;
  Receiver receiver_;
  std::thread thread_;
};

}  // namespace fw::posix
