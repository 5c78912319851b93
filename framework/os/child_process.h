#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "framework/base/result.h"

namespace fw::os {

// A program that ended by itself, with its exit code.
struct Exited {
  std::int32_t code;
};

// A program that a signal ended, with the system's description of the signal ("Killed").
struct Signalled {
  int signal;
  std::string description;
};

using ProcessEnd = std::variant<Exited, Signalled>;

// Both start the file at `path` with `args` after the program name. The new process gets this
// process's environment and working folder, the default disposition of every signal and no
// blocked signals, and no open file beyond standard input, output and error. A failure carries
// the system's text, "Exec format error (os error 8)".

// Starts the program and waits for its end without a time limit.
Result<ProcessEnd> run_and_wait(const std::string& path, const std::vector<std::string>& args);

// Starts the program and keeps nothing of it: it is never waited for.
Result<void> start_detached(const std::string& path, const std::vector<std::string>& args);

}  // namespace fw::os
