#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/json/describe.h"
#include "framework/json/write.h"

namespace fw::json {
namespace {

struct DescribeCase {
  std::string_view json_text;
  std::string_view description;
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
      {"18446744073709551616", "floating point `18446744073709551616.0`"},
      {"-9223372036854775809", "floating point `-9223372036854775808.0`"},
      {"2.0", "floating point `2.0`"},
      {"1.5", "floating point `1.5`"},
      {"1e2", "floating point `100.0`"},
      {"-0.0", "floating point `-0.0`"},
      {"0.1", "floating point `0.1`"},
      {"1e300", "floating point `1e+300`"},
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

TEST(Describe, InvalidTypeMessage) {
  EXPECT_EQ(invalid_type(nlohmann::json::parse("1"), "variant identifier"),
            "invalid type: integer `1`, expected variant identifier");
  EXPECT_EQ(invalid_type(nullptr, "a string"), "invalid type: null, expected a string");
}

struct WriteCase {
  std::string_view text;
  std::string_view json;
};

TEST(WriteString, EscapesOnlyQuotesBackslashesAndControls) {
  using namespace std::string_view_literals;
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
  std::string out = "{\"k\":";
  write_string(out, "v");
  EXPECT_EQ(out, "{\"k\":\"v\"");
}

}  // namespace
}  // namespace fw::json
