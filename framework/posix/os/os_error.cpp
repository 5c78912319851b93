/*
 * Turns errno values into text: error_text gives the system message followed by the code, as "No
 * such file or directory (os error 2)", and error_debug gives a structured form with a kind name,
 * listing unmatched codes as Uncategorized.
 */
#include "framework/os/os_error.h"

#include <cerrno>
#include <cstring>

namespace fw::os {
namespace {

std::string system_message(int code) {
  char buffer[256];
  // GNU strerror_r returns a pointer that may or may not be the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  // Copying into a string keeps the text wherever strerror_r placed it.
  return text;
}

const char* kind_of(int code) {
  switch (code) {
    case ENOENT:
      return "NotFound";
    case EACCES:
    case EPERM:
      return "PermissionDenied";
    case EEXIST:
      return "AlreadyExists";
    case EAGAIN:
      return "WouldBlock";
    case ENOMEM:
      return "OutOfMemory";
    case EINVAL:
      return "InvalidInput";
    case ECONNREFUSED:
      return "ConnectionRefused";
    case ETIMEDOUT:
      return "TimedOut";
    case EINTR:
      return "Interrupted";
    default:
      return "Uncategorized";
  }
}

}  // namespace

std::string error_text(int code) {
  return system_message(code) + " (os error " + std::to_string(code) + ")";
}

std::string error_debug(int code) {
  return "Os { code: " + std::to_string(code) + ", kind: " + kind_of(code) + ", message: \"" +
         system_message(code) + "\" }";
}

}  // namespace fw::os
