#pragma once

#include <string_view>

namespace fw::posix {

// True for an application identifier ("com.example.app") that is safe as a file name: ASCII
// letters, digits, ".", "-" and "_", not starting with "." or "-", at most 200 bytes.
bool is_plain_identifier(std::string_view identifier);

}  // namespace fw::posix
