#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/base/result.h"

namespace fw::json {

// How deep arrays and objects read from outside input may sit inside one another.
inline constexpr std::size_t kMaxNesting = 128;

// Reads `text` as exactly one JSON value. Every byte is read: anything after the value but
// whitespace is refused, a NUL byte anywhere included. An array or object that would open more
// than `max_nesting` levels deep stops the reading at once, before it is built, so nothing deeper
// ever exists to be copied or walked. Messages: "invalid JSON at offset <n>" or
// "JSON nested deeper than <max_nesting> levels".
Result<nlohmann::json> read_strict(std::string_view text, std::size_t max_nesting = kMaxNesting);

}  // namespace fw::json
