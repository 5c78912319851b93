#pragma once

#include <memory>
#include <string_view>

#include "framework/posix/single_instance_listener.h"

namespace fw::posix {

struct InstanceClaim {
  enum class Role {
    Primary,     // this process holds the lock and listens for later launches
    HandedOver,  // the running instance took the launch and its handler ran
    Alone,       // nobody could be reached or the endpoint is unusable: run on without a lock
  };
  Role role = Role::Alone;
  std::unique_ptr<LaunchListener> listener;  // set for Primary
};

// Decides this process's part among the processes of the application `identifier` (a plain
// identifier) for the current user. The first process takes the lock and listens; a later one
// hands `launch` to it and waits until its receiver has run. When the lock is held but no
// instance answers within a few seconds, the process goes on alone.
InstanceClaim claim_instance(std::string_view identifier, const LaunchRecord& launch,
                             LaunchListener::Receiver receiver);

}  // namespace fw::posix
