/*
 * Tests describe, invalid_type, write_string and quoted. Each test parses JSON text with nlohmann,
 * describes the parsed value and compares the words with the expected text. Floating point is
 * checked against fixed text and also by reading the printed number back with strtod. Written
 * strings are parsed back to confirm they give the same bytes.
 */
#include <cstdlib>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/json/describe.h"
#include "framework/json/write.h"

namespace fw::json {
namespace {

// One input and the words describe must give for it; the second test puts only the digits in
// description and adds the wrapping itself.
struct DescribeCase {
  std::string json_text;
  std::string description;
};

TEST(Describe, NamesEachKindOfValueAsParsed) {
  const DescribeCase cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"0", "integer `0`"},
      {"1", "integer `1`"},
      {"-3", "integer `-3`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      // Past 64 bits, or written with a fraction or an exponent: floating point.
      {"18446744073709551616", "floating point `18446744073709552000.0`"},
      {"-9223372036854775809", "floating point `-9223372036854776000.0`"},
      {"2.0", "floating point `2.0`"},
      {"1.5", "floating point `1.5`"},
      {"1e2", "floating point `100.0`"},
      {"-0.0", "floating point `-0.0`"},
      {"0.1", "floating point `0.1`"},
      {"\"x\"", "string \"x\""},
      {R"("say \"hi\" \\ now")", R"(string "say \"hi\" \\ now")"},
      {"\"\"", "string \"\""},
      {"[]", "sequence"},
      {"[1,2]", "sequence"},
      {"{}", "map"},
      {"{\"a\":1}", "map"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(nlohmann::json::parse(c.json_text)), c.description) << c.json_text;
  }
}

TEST(Describe, FloatingPointIsThePlainShortestDecimal) {
  // 1e300 prints as a 1, then 300 zeros, then ".0", so the expected texts are built here rather
  // than typed out.
  const std::string zeros_300(300, '0');
  const DescribeCase cases[] = {
      {"100000.0", "100000.0"},
      {"1e5", "100000.0"},
      {"0.0001", "0.0001"},
      {"1e-7", "0.0000001"},
      {"-2.5e-3", "-0.0025"},
      {"123456.789", "123456.789"},
      {"1e15", "1000000000000000.0"},
      {"1e21", "1000000000000000000000.0"},
      {"123456789012345678901", "123456789012345680000.0"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"1e300", "1" + zeros_300 + ".0"},
      {"-1e300", "-1" + zeros_300 + ".0"},
      {"5e-324", "0." + std::string(323, '0') + "5"},
      {"1.7976931348623157e308", "17976931348623157" + std::string(292, '0') + ".0"},
  };
  for (const auto& c : cases) {
    const auto value = nlohmann::json::parse(c.json_text);
    // Each table entry is wrapped the way describe wraps floating point, so the table only has to
    // list digits.
    EXPECT_EQ(describe(value), "floating point `" + std::string(c.description) + "`")
        << c.json_text;
  }
}

TEST(Describe, FloatingPointReadsBackToTheSameValue) {
  for (double value : {1.0 / 3, 2.0 / 3e10, 6.02214076e23, 1e-300, 4.9e-324, 9007199254740993.0,
                       -123.456e-200, 1e22, 1e23}) {
    // Wrapping the double in nlohmann::json makes a floating-point value, so describe always takes
    // its floating-point branch here.
    const std::string text = describe(nlohmann::json(value));
    // "floating point `" is 16 bytes and the closing backtick is 1, so the number starts at 16 and
    // is size - 17 long: "floating point `0.5`" leaves "0.5".
    const std::string number = text.substr(16, text.size() - 17);  // between the backticks
    // The number must be written out in full, with no exponent, even for 1e-300 or 6.02214076e23.
    EXPECT_EQ(number.find_first_of("eE"), std::string::npos) << number;
    // Exact equality shows that the shortest digits still read back as the same double, subnormal
    // 4.9e-324 included.
    EXPECT_EQ(std::strtod(number.c_str(), nullptr), value) << number;
  }
}

TEST(Describe, InvalidTypeMessage) {
  EXPECT_EQ(invalid_type(nlohmann::json::parse("1"), "variant identifier"),
            "invalid type: integer `1`, expected variant identifier");
  // nullptr converts to a JSON null, which describe names with the bare word "null".
  EXPECT_EQ(invalid_type(nullptr, "a string"), "invalid type: null, expected a string");
}

struct WriteCase {
  std::string_view text;
  std::string_view json;
};

TEST(WriteString, EscapesOnlyQuotesBackslashesAndControls) {
  using namespace std::string_view_literals;
  // The "\x00..."sv entry needs the string_view literal so the leading NUL is part of the text
  // instead of ending it.
  const WriteCase cases[] = {
      {"abc", R"("abc")"},
      {"", R"("")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x00\x01\x0b\x1f"sv, R"("\u0000\u0001\u000b\u001f")"},
      {"\x1a", R"("\u001a")"},
      {"\x7f", "\"\x7f\""},
      {"/path/", R"("/path/")"},
      {"grön ✓ 😀", "\"grön ✓ 😀\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoted(c.text), c.json) << c.json;
    // What is written reads back as the same text.
    EXPECT_EQ(nlohmann::json::parse(quoted(c.text)).get<std::string>(), c.text) << c.json;
  }
}

TEST(WriteString, AppendsToWhatIsThere) {
  // The buffer already holds the start of an object, so this shows write_string appends after
  // existing text rather than replacing it.
  std::string out = "{\"k\":";
  write_string(out, "v");
  EXPECT_EQ(out, "{\"k\":\"v\"");
}

}  // namespace
}  // namespace fw::json
