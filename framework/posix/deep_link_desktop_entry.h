#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw::posix {

// A desktop entry (freedesktop.org Desktop Entry Specification) that opens URLs of `schemes`
// with `executable`, the URL as its only argument, and stays out of application menus.
struct UrlHandlerEntry {
  std::string executable;
  std::string display_name;
  std::vector<std::string> schemes;
};

std::string desktop_entry_text(const UrlHandlerEntry& entry);

// `text` as a value of type string: backslash, newline, tab and carriage return escaped.
std::string desktop_string_value(std::string_view text);

// One argument of an Exec key, before the string escaping: always in double quotes, with '"',
// '`', '$' and '\' escaped by a backslash and '%' doubled.
std::string desktop_exec_argument(std::string_view argument);

}  // namespace fw::posix
