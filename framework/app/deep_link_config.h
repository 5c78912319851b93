#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/base/result.h"

namespace fw::app {

// True for a URL scheme as RFC 3986 writes it: a letter, then letters, digits, "+", "-", ".".
bool is_url_scheme(std::string_view text);

// The desktop schemes of the deep-link plugin's configuration value, `{"desktop": {"schemes":
// [...]}}`, lower-cased and in order. A missing value, `desktop` or `schemes` means none; a value
// of another shape, or an entry that is no URL scheme, is an error.
Result<std::vector<std::string>> deep_link_schemes(const nlohmann::json& plugin_config);

}  // namespace fw::app
