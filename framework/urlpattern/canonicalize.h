#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/base/result.h"

namespace fw::urlpattern {

// The URL Pattern Standard's component canonicalisers: each turns text into the form the URL
// parser would give that component, or fails where the URL parser would. Empty text stays empty.
Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
Result<std::string> canonicalize_hostname(std::string_view value);
Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
// The default port of `protocol`, when given, becomes "".
Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol);
Result<std::string> canonicalize_port_pattern(std::string_view value);
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

}  // namespace fw::urlpattern
