#pragma once

#include <functional>

#include "framework/app/app.h"
#include "framework/app/call.h"
#include "framework/app/menu.h"
#include "framework/base/result.h"

namespace fw::app {

// Runs once on the event-loop thread when the loop first turns; an error is fatal.
using SetupHook = std::function<Result<void>(App&)>;
// Handles a page call to one of the program's own commands; false means "no such command".
using InvokeHandler = std::function<bool(Call)>;
// Runs on the event-loop thread for each activation of a menu item of the program's.
using MenuHandler = std::function<void(App&, const MenuEvent&)>;

}  // namespace fw::app
