#pragma once

#include <string>
#include <string_view>

namespace fw::posix {

// The file to name as the running program, from the text of the system's own-executable link:
// when the running file has been deleted the link's text ends in " (deleted)", and the file now
// at that path, if any, is the program that replaced it.
std::string path_from_executable_link(std::string_view link_text, bool running_file_deleted);

}  // namespace fw::posix
