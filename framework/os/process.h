#pragma once

#include <string>
#include <vector>

#include "framework/base/result.h"

namespace fw::os {

// This process's command line as the system keeps it, program path first; empty when unreadable.
std::vector<std::string> command_line();

// This process's working folder; empty when it cannot be named (for example when removed).
std::string working_directory();

// The running program's executable file as the system names it now. When the file this process
// was started from has been deleted, and a new file put at its path (as an installer replaces a
// program), this is that path, so starting it starts the new program.
Result<std::string> own_executable();

// Flushes the standard streams and ends the process at once with `code`: no destructors, no
// waiting for threads.
[[noreturn]] void exit_now(int code);

}  // namespace fw::os
