#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fw::json {

// How reader messages name a value they did not expect: "null", "boolean `true`",
// "integer `-3`", "floating point `2.0`", "string \"x\"", "sequence", "map".
// Numbers written without fraction or exponent that fit 64 bits are integers, all others
// floating point: the shortest digits that read back to the same double, as a plain decimal
// (never an exponent) with ".0" for a whole value.
std::string describe(const nlohmann::json& value);

// "invalid type: <description of found>, expected <expectation>"
std::string invalid_type(const nlohmann::json& found, std::string_view expectation);

}  // namespace fw::json
