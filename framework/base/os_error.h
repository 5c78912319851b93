#pragma once

#include <string>

namespace fw {

// The user-facing text of an operating-system error code:
// "No such file or directory (os error 2)".
std::string os_error_text(int code);

// A developer rendering of the same error, naming its kind:
// Os { code: 2, kind: NotFound, message: "No such file or directory" }.
std::string os_error_debug(int code);

}  // namespace fw
