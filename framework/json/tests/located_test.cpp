/*
 * Tests parse_located through Recorder, a handler that turns each callback into a short token in
 * one space-separated string. A parse that succeeds must pass on exactly the expected tokens in
 * order. A parse that fails must report its message followed by the line and column where it
 * stopped. That includes a failure the handler itself returns from key.
 */
#include "framework/json/located.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fw::json {
namespace {

using namespace std::string_literals;

// Writes down each event; fails on the key "stop".
class Recorder final : public LocatedHandler {
 public:
  // Tokens in callback order, separated by single spaces; the string is empty until the first
  // callback.
  std::string events;

  Result<void> null() override { return note("null"); }
  Result<void> boolean(bool value) override { return note(value ? "true" : "false"); }
  Result<void> number(const nlohmann::json& value) override {
    // An overflowing literal such as 1e400 arrives as an infinite double, so it is recorded as
    // "n:inf" rather than through dump.
    const bool infinite = value.is_number_float() && std::isinf(value.get<double>());
    return note(infinite ? "n:inf" : "n:" + value.dump());
  }
  Result<void> string(std::string& value) override { return note("s:" + value); }
  Result<void> start_object() override { return note("{"); }
  Result<void> key(std::string& name) override {
    if (name == "stop") {
      return fail("stopped here");
    }
    return note("k:" + name);
  }
  Result<void> end_object() override { return note("}"); }
  Result<void> start_array() override { return note("["); }
  Result<void> end_array() override { return note("]"); }

 private:
  Result<void> note(const std::string& event) {
    // The first token gets no space, so three events give "a b c" with no leading or trailing
    // blank.
    events += events.empty() ? event : " " + event;
    return success();
  }
};

TEST(ParseLocated, HandsOnEveryToken) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"a":[1,-2.5e3,true,null,"s"],"b":{}})",
       "{ k:a [ n:1 n:-2500.0 true null s:s ] k:b { } }"},
      {" \t\r\n12 \n", "n:12"},
      {"1e400", "n:inf"},
      {"18446744073709551615", "n:18446744073709551615"},
      {"[1e400,-1E-400]", "[ n:inf n:-0.0 ]"},
      {"[1,22,333]", "[ n:1 n:22 n:333 ]"},
      {R"("\u00e9\n")", "s:\xC3\xA9\n"},
      {std::string(100000, '[') + std::string(100000, ']'), ""},
  };
  for (const auto& [text, events] : cases) {
    Recorder recorder;
    const auto read = parse_located(text, recorder);
    ASSERT_TRUE(read) << text << ": " << read.error();
    // An empty expected string skips the comparison, so the 100000-deep bracket case only checks
    // that such nesting reads without failing.
    if (!events.empty()) {
      EXPECT_EQ(recorder.events, events) << text;
    }
  }
}

// Lines and columns count bytes from 1, so "12x" stops at column 3; a leading UTF-8 byte order
// mark is not skipped and fails at column 1.
TEST(ParseLocated, NamesWhereItStopped) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "end of input while a value was expected at line 1 column 1"},
      {" \n ", "end of input while a value was expected at line 2 column 2"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"12x", "trailing characters at line 1 column 3"},
      {" 12+ \n", "trailing characters at line 1 column 4"},
      {"01", "trailing characters at line 1 column 2"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"[]\n\0"s, "trailing characters at line 2 column 1"},
      {"\"a\"\0"s, "trailing characters at line 1 column 4"},
      // Places count the bytes of the text, numbers included.
      {"[123456789, x]",
       "parse error: syntax error while parsing value - invalid literal at line 1 column 13"},
      {"[\n 1,\n 2,]",
       "parse error: syntax error while parsing value - unexpected ']'; expected '[', '{', or a "
       "literal at line 3 column 4"},
      {"[1,\0]"s,
       "parse error: syntax error while parsing value - unexpected end of input; expected '[', "
       "'{', or a literal at line 1 column 4"},
      {R"({"a":1,"stop":2})", "stopped here at line 1 column 13"},
      {"{\n\"stop\"", "stopped here at line 2 column 6"},
  };
  for (const auto& [text, error] : cases) {
    Recorder recorder;
    const auto read = parse_located(text, recorder);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), error) << text;
  }
}

}  // namespace
}  // namespace fw::json
