#include "native/desktop-updates/relaunch.h"

#include "framework/os/child_process.h"
#include "framework/os/process.h"

namespace tolvan {

void relaunch_app() {
  if (auto path = fw::os::own_executable()) {
    // The new process is neither waited for nor kept: a failure to start it is not reported.
    static_cast<void>(fw::os::start_detached(*path, {}));
  }
  fw::os::exit_now(0);
}

}  // namespace tolvan
