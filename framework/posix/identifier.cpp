/*
 * Checks an application identifier against a fixed character set before it becomes part of a file
 * name.
 */
#include "framework/posix/identifier.h"

namespace fw::posix {

bool is_plain_identifier(std::string_view identifier) {
  if (identifier.empty() || identifier.size() > 200)
    return false;
  // This refuses ".", ".." and names like "-x", even though every character in them is allowed.
  if (identifier.front() == '.' || identifier.front() == '-')
    return false;
  for (char c : identifier) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain)
      return false;
  }
  return true;
}

}  // namespace fw::posix
