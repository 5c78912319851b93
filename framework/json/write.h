#pragma once

#include <string>
#include <string_view>

namespace fw::json {

// Appends `text` as a JSON string: `"` and `\` backslashed; backspace, tab, line feed, form feed
// and carriage return as \b \t \n \f \r; other controls below U+0020 as \u00xx (lowercase hex);
// every other byte unchanged (U+007F, non-ASCII UTF-8 and `/` included).
void write_string(std::string& out, std::string_view text);

// `text` as a JSON string, escaped as write_string does.
std::string quoted(std::string_view text);

}  // namespace fw::json
