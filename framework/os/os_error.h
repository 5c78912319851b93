#pragma once

#include <string>

#include "framework/base/result.h"

namespace fw::os {

// An operating-system error code, as the system's own calls report it.
struct SystemError {
  int code;
};

// The user-facing text of an operating-system error code:
// "No such file or directory (os error 2)".
std::string error_text(int code);

// A developer rendering of the same error, naming its kind:
// Os { code: 2, kind: NotFound, message: "No such file or directory" }.
std::string error_debug(int code);

// The failure that carries the user-facing text of `error`.
inline Error fail_with(SystemError error) {
  return fail(error_text(error.code));
}

}  // namespace fw::os
