#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"

namespace fw::posix {

// This process's command line as the kernel keeps it, program path first; empty when unreadable.
std::vector<std::string> process_command_line();

// This process's working directory; empty when it cannot be named (for example when removed).
std::string process_working_directory();

// The running program's executable file, as /proc/self/exe names it.
Result<std::string> process_executable();

// True for an application identifier ("com.example.app") that is safe as a file name: ASCII
// letters, digits, ".", "-" and "_", not starting with "." or "-", at most 200 bytes.
bool is_plain_identifier(std::string_view identifier);

}  // namespace fw::posix
