#pragma once

namespace tolvan {

// Starts the program's executable anew without arguments and ends this process at once with
// exit code 0, without an orderly shutdown. When the executable cannot be named or started,
// nothing is started and the process still ends so. Never returns.
[[noreturn]] void relaunch_app();

}  // namespace tolvan
