#pragma once

#include <string_view>

// Takes the first line off `input` and returns it without its line break; with no line break
// left, the whole rest.
inline std::string_view take_line(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}
