#pragma once

namespace fw::app {

// The claim of the running instance, as a facility that holds it offers it.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // Stops serving later launches and releases the instance lock, so that a process started after
  // this call comes up as the running instance instead of handing its launch to this one. Any
  // thread; for a process that is about to end.
  virtual void give_up() = 0;
};

}  // namespace fw::app
