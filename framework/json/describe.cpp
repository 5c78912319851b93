/*
 * Produces the phrases that type-mismatch messages use to name a JSON value. describe picks one
 * phrase per JSON type: it quotes booleans and integers, formats floats through describe_float,
 * and escapes strings through describe_string. invalid_type wraps that phrase with "invalid type:"
 * and the caller's expectation.
 */
#include "framework/json/describe.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace fw::json {
namespace {

// The shortest digits that read back to `value`, laid out as a plain decimal with at least one
// digit after the point: 100000.0, 0.0001, 1e300 as a 1, 300 zeros and ".0". Never an exponent,
// so the text is at most about 330 characters long.
std::string describe_float(double value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  // With no precision given, to_chars writes the shortest round-trip digits, so a scientific
  // double such as "-1.2345678901234567e-308" fits in 32 bytes.
  char buffer[32];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view scientific(buffer, written.ptr);  // "-1.25e-05"
  std::string out;
  if (scientific.front() == '-') {
    out += '-';
    scientific.remove_prefix(1);
  }
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.')
      digits += c;
  }
  std::string_view exponent_text = scientific.substr(e + 1);
  // to_chars writes a positive exponent as "e+05", but from_chars does not accept a leading '+',
  // so the sign is stripped first.
  if (exponent_text.front() == '+')
    exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  // The decimal point goes after this many digits.
  const long point = static_cast<long>(exponent) + 1;
  const long count = static_cast<long>(digits.size());
  // Example: -1.25e-05 gives digits "125" and point -4, so the result is "-0." plus four zeros
  // plus "125", which is "-0.0000125".
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
    out += ".0";
  } else {
    out += std::string_view(digits).substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += std::string_view(digits).substr(static_cast<std::size_t>(point));
  }
  return out;
}

std::string describe_string(const std::string& text) {
  std::string out = "string \"";
  // Only '"' and '\' get a backslash; control bytes and non-ASCII bytes are copied through
  // unchanged.
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

std::string describe(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    // Unsigned values are kept apart so that integers above the int64 maximum print without
    // wrapping negative.
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + describe_float(value.get<double>()) + "`";
    case Type::string:
      return describe_string(value.get_ref<const std::string&>());
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    // A discarded value falls out of the switch to the text after it.
    case Type::discarded:
      break;
  }
  return "discarded value";
}

std::string invalid_type(const nlohmann::json& found, std::string_view expectation) {
  std::string message = "invalid type: " + describe(found) + ", expected ";
  message += expectation;
  return message;
}

}  // namespace fw::json
