#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "framework/base/result.h"

namespace tolvan {

// Starts the file at `path` with `args` after the program name. The new process gets this
// process's environment and working folder, the default disposition of every signal and no
// blocked signals, and no open file beyond standard input, output and error. The error is the
// system's text, "Exec format error (os error 8)".
fw::Result<pid_t> start_process(const std::string& path, const std::vector<std::string>& args);

}  // namespace tolvan
