#pragma once

#include <string_view>

#include "framework/os/process.h"

namespace fw::app {

// Writes the fatal-error report ("fatal error: <message>") to standard error and ends the process
// with exit code 101.
[[noreturn]] void fatal_error(std::string_view message);

// The immediate exit, for code that ends the application's process.
using os::exit_now;

}  // namespace fw::app
