#include "framework/posix/single_instance_claim.h"

#include <chrono>
#include <string>
#include <thread>

#include "framework/posix/single_instance_endpoint.h"
#include "framework/posix/single_instance_io.h"
#include "framework/posix/single_instance_message.h"

namespace fw::posix {
namespace {

using std::chrono::steady_clock;

// How long a newcomer keeps trying to reach a lock holder that does not listen yet (it may be
// starting), how long the reached instance has to take the launch over, and how long its
// handler may take before the newcomer stops waiting.
constexpr auto reach_time_limit = std::chrono::seconds(2);
constexpr auto retry_pause = std::chrono::milliseconds(50);
constexpr auto take_over_time_limit = std::chrono::seconds(2);
constexpr auto handler_time_limit = std::chrono::seconds(10);

enum class HandOver {
  NotListening,  // nobody accepted the frame; the holder may still be starting or be gone
  NoAnswer,      // connected, but the instance did not take the launch in time
  Done,          // taken and handled
  Abandoned,     // taken, but the instance went away or stalled before its handler finished
};

HandOver hand_over(const InstanceEndpoint& endpoint, const std::string& frame) {
  auto connection = connect_to_instance(endpoint);
  if (!connection)
    return HandOver::NotListening;
  const int fd = connection->get();
  const Deadline take_over_by = steady_clock::now() + take_over_time_limit;
  if (!send_all(fd, frame, take_over_by))
    return HandOver::NoAnswer;
  const Received taken = receive_byte(fd, take_over_by);
  if (taken.kind == Received::Kind::TimedOut)
    return HandOver::NoAnswer;
  if (taken.kind == Received::Kind::Closed || taken.byte != reply_received) {
    return HandOver::NotListening;
  }
  const Received done = receive_byte(fd, steady_clock::now() + handler_time_limit);
  return done.kind == Received::Kind::Byte && done.byte == reply_done ? HandOver::Done
                                                                      : HandOver::Abandoned;
}

InstanceClaim become_primary(InstanceEndpoint endpoint, UniqueFd lock,
                             LaunchListener::Receiver receiver) {
  auto listener = LaunchListener::start(std::move(endpoint), std::move(lock), std::move(receiver));
  // Without a socket nobody could reach us: the lock goes with the failed listener.
  if (!listener)
    return {};
  return {InstanceClaim::Role::Primary, std::move(listener).value()};
}

}  // namespace

InstanceClaim claim_instance(std::string_view identifier, const LaunchRecord& launch,
                             LaunchListener::Receiver receiver) {
  auto endpoint = prepare_instance_endpoint(identifier);
  if (!endpoint)
    return {};
  const auto frame = encode_launch(launch);
  const auto give_up_at = steady_clock::now() + reach_time_limit;
  for (;;) {
    auto lock = try_instance_lock(*endpoint);
    if (!lock)
      return {};
    if (*lock)
      return become_primary(*endpoint, std::move(lock).value(), std::move(receiver));
    if (!frame)
      return {};

    switch (hand_over(*endpoint, *frame)) {
      case HandOver::Done:
        return {InstanceClaim::Role::HandedOver, nullptr};
      case HandOver::NoAnswer:
        return {};
      case HandOver::Abandoned: {
        // The instance took the launch and then ended (for example a restart in progress): take
        // its place if it is gone, else leave the launch with it.
        auto freed = try_instance_lock(*endpoint);
        if (freed && *freed) {
          return become_primary(*endpoint, std::move(freed).value(), std::move(receiver));
        }
        return {InstanceClaim::Role::HandedOver, nullptr};
      }
      case HandOver::NotListening:
        if (steady_clock::now() >= give_up_at)
          return {};
        std::this_thread::sleep_for(retry_pause);
        break;
    }
  }
}

}  // namespace fw::posix
