#pragma once

#include <string_view>

namespace fw::app {

// Writes the fatal-error report ("fatal error: <message>") to standard error and ends the process
// with exit code 101.
[[noreturn]] void fatal_error(std::string_view message);

// Flushes the standard streams and ends the process at once: no destructors, no waiting for
// threads.
[[noreturn]] void exit_now(int code);

}  // namespace fw::app
