#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvan {

// The file to start again, from the text of the own-executable link: when the running file has
// been deleted (an installer replaced it) the link's text ends in " (deleted)", and the file now
// at that path is the new program.
std::string relaunch_path(std::string_view link_text, bool running_file_deleted);

// The running program's path as the system names it now, or nothing when it cannot be had.
std::optional<std::string> own_executable_path();

// Starts the program's executable anew without arguments and ends this process at once with
// exit code 0, without an orderly shutdown. Never returns.
[[noreturn]] void relaunch_app();

}  // namespace tolvan
