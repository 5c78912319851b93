/*
 * Builds the text of a URL-handler desktop entry, escaping values for the entry's string type and
 * quoting the executable for the Exec key.
 */
#include "framework/posix/deep_link_desktop_entry.h"

namespace fw::posix {

std::string desktop_string_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string desktop_exec_argument(std::string_view argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\')
      out.push_back('\\');
    // "50%" becomes "50%%", so a percent sign in the path is not read as a field code.
    if (c == '%')
      out.push_back('%');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string desktop_entry_text(const UrlHandlerEntry& entry) {
  std::string mime_types;
  // Each scheme gets its own trailing ";", so ["x","y"] gives
  // "x-scheme-handler/x;x-scheme-handler/y;".
  for (const auto& scheme : entry.schemes)
    mime_types += "x-scheme-handler/" + scheme + ";";
  // Exec quoting happens first and string escaping second, so a backslash in the path doubles
  // twice: a\b ends up as "a\\\\b".
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         desktop_string_value(entry.display_name) +
         "\n"
         "Exec=" +
         desktop_string_value(desktop_exec_argument(entry.executable)) +
         " %u\n"
         "NoDisplay=true\n"
         "MimeType=" +
         mime_types + "\n";
}

}  // namespace fw::posix
