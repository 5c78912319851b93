/*
 * Tests read_strict in three ways. Single values with whitespace around them must be read. Any
 * trailing byte must be refused, reported with its byte offset. The nesting limit must apply while
 * reading, at the default and at limits passed in.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/json/read.h"

namespace fw::json {
namespace {

using namespace std::string_literals;

// Puts `levels` copies of `open` before as many of `close`; with "{\"a\":[" each level opens two
// containers, so 64 levels are 128 deep.
std::string nested(std::size_t levels, std::string_view open = "[", std::string_view close = "]") {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i)
    text += open;
  for (std::size_t i = 0; i < levels; ++i)
    text += close;
  return text;
}

TEST(ReadStrict, ReadsOneValueWithWhitespaceAround) {
  // The duplicate-key case expects the last value to win, giving {"a":2}.
  const std::pair<std::string, nlohmann::json> cases[] = {
      {R"({"cmd":"clipboard_read","json":{}})",
       {{"cmd", "clipboard_read"}, {"json", nlohmann::json::object()}}},
      {" \t\r\n[1, -2, 3.5, true, null, \"x\"] \n", {1, -2, 3.5, true, nullptr, "x"}},
      {R"("a\u0000b")", "a\0b"s},
      {"18446744073709551615", 18446744073709551615u},
      {R"({"a":1,"a":2})", {{"a", 2}}},
  };
  for (const auto& [text, expected] : cases) {
    const auto read = read_strict(text);
    ASSERT_TRUE(read) << text << ": " << read.error();
    EXPECT_EQ(*read, expected) << text;
  }
}

TEST(ReadStrict, RefusesAnythingButWhitespaceAfterTheValue) {
  // The object in the first case is 34 bytes long, so the NUL right after it is reported at offset
  // 34.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"cmd":"clipboard_read","json":{}})"
       "\0junk"s,
       "invalid JSON at offset 34"},
      {"{}\0"s, "invalid JSON at offset 2"},
      {"\0{}"s, "invalid JSON at offset 0"},
      {"\"a\0b\""s, "invalid JSON at offset 2"},
      {"{} {}", "invalid JSON at offset 3"},
      {"1 2", "invalid JSON at offset 2"},
      {"[1]x", "invalid JSON at offset 3"},
      {"", "invalid JSON at offset 0"},
      {"   ", "invalid JSON at offset 3"},
      {"[1,]", "invalid JSON at offset 3"},
      {"1e400", "invalid JSON at offset 4"},
  };
  for (const auto& [text, message] : cases) {
    const auto read = read_strict(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), message) << text;
  }
}

TEST(ReadStrict, RefusesNestingPastTheLimitWhileReading) {
  EXPECT_TRUE(read_strict(nested(kMaxNesting)));
  // 64 levels of two containers each reach exactly the limit of 128; one more level would be 130
  // deep and is refused below.
  EXPECT_TRUE(read_strict(nested(kMaxNesting / 2, "{\"a\":[", "]}")));
  // A million opening brackets with no closing ones must fail on depth, not on reaching the end
  // early, which shows the limit is checked during reading.
  for (const std::string& text :
       {nested(kMaxNesting + 1), nested(kMaxNesting / 2 + 1, "{\"a\":[", "]}"), nested(30000),
        nested(30000, "{\"a\":", "}"), nested(1'000'000).substr(0, 1'000'000)}) {
    const auto read = read_strict(text);
    ASSERT_FALSE(read) << text.size();
    EXPECT_EQ(read.error(), "JSON nested deeper than 128 levels");
  }
  EXPECT_TRUE(read_strict("[[[]]]", 3));
  EXPECT_EQ(read_strict("[[[[]]]]", 3).error(), "JSON nested deeper than 3 levels");
  // With a limit of 0 even a single object is refused, while a plain string, which opens no
  // container, still reads.
  EXPECT_EQ(read_strict("{\"a\":1}", 0).error(), "JSON nested deeper than 0 levels");
  EXPECT_TRUE(read_strict("\"flat\"", 0));
}

}  // namespace
}  // namespace fw::json
