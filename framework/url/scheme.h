#pragma once

#include <string_view>

namespace fw::url {

// ftp, file, http, https, ws and wss: the schemes the URL Standard parses with an authority and
// a hierarchical path of its own.
bool is_special_scheme(std::string_view scheme);

}  // namespace fw::url
