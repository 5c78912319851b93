#pragma once

#include <array>
#include <string_view>

namespace fw::url {

// URL Standard #special-scheme
// The schemes the URL Standard parses with an authority and a hierarchical path of its own.
inline constexpr std::array<std::string_view, 6> special_schemes = {"ftp",   "file", "http",
                                                                    "https", "ws",   "wss"};

bool is_special_scheme(std::string_view scheme);

}  // namespace fw::url
