/*
 * Tests cover parse_request, parse_envelope, reply_text and Reply without any app or window. An
 * envelope is a JSON object whose "request" member is itself JSON text of a call, parsed in a
 * second step, and whose "url" member is the page address. Failures come back as fixed texts.
 * reply_text wraps a payload as the page-facing answer object.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ipc/call.h"
#include "framework/ipc/request.h"

namespace {

struct Answer {
  bool ok = false;
  std::string payload;
};

TEST(Request, MalformedRequestsAreRefused) {
  // Each text is refused for a different reason: empty, not an object, no cmd, a non-string cmd, a
  // byte above 255, and bytes given as a string.
  for (const char* text : {"", "[]", "{}", R"({"cmd":1})", R"({"cmd":"x","bytes":[256]})",
                           R"({"cmd":"x","bytes":"abc"})"}) {
    EXPECT_FALSE(fw::ipc::parse_request(text)) << text;
  }
  // Every byte is read: nothing but whitespace may follow the call.
  using namespace std::string_literals;
  for (const std::string& text : {R"({"cmd":"save_note","json":{}})"
                                  "\0junk"s,
                                  R"({"cmd":"save_note","json":{}} {})"s}) {
    const auto refused = fw::ipc::parse_request(text);
    ASSERT_FALSE(refused) << text;
    EXPECT_TRUE(refused.error().starts_with("malformed page call: invalid JSON at offset "))
        << refused.error();
  }
  EXPECT_TRUE(fw::ipc::parse_request(" {\"cmd\":\"x\",\"json\":{}}\r\n"));
  auto bytes = fw::ipc::parse_request(R"({"cmd":"x","bytes":[0,255]})");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes->body), (std::vector<std::uint8_t>{0, 255}));
}

TEST(Request, DeeplyNestedArgumentsAreRefusedBeforeAnythingWalksThem) {
  auto deep = [](std::size_t levels) {
    return R"({"cmd":"event.emit","json":{"event":"ping","payload":)" + std::string(levels, '[') +
           std::string(levels, ']') + "}}";
  };
  // The call object and its arguments are two of the 128 levels.
  EXPECT_TRUE(fw::ipc::parse_request(deep(126)));
  // 127 levels plus the two outer objects make 129, one past the limit of 128.
  for (std::size_t levels : {127, 30000}) {
    const auto refused = fw::ipc::parse_request(deep(levels));
    ASSERT_FALSE(refused) << levels;
    EXPECT_EQ(refused.error(), "malformed page call: JSON nested deeper than 128 levels");
  }
}

TEST(Envelope, CarriesTheCallAndThePageAddress) {
  // The request string is unescaped once and then parsed as a call, so its "json" member becomes a
  // JSON body.
  auto call = fw::ipc::parse_envelope(
      R"({"request":"{\"cmd\":\"known\",\"json\":{\"a\":1}}","url":"https://example.test/x"})");
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->request.command, "known");
  EXPECT_EQ(std::get<nlohmann::json>(call->request.body), nlohmann::json({{"a", 1}}));
  EXPECT_EQ(call->page_url.href(), "https://example.test/x");

  struct Case {
    const char* envelope;
    const char* error;
  } cases[] = {
      {"", "malformed page call"},
      {"[]", "malformed page call"},
      {R"({"url":"https://example.test/"})", "malformed page call"},
      {R"({"request":1,"url":"https://example.test/"})", "malformed page call"},
      {R"({"request":"{\"cmd\":\"x\"}"})", "no page address"},
      {R"({"request":"{\"cmd\":\"x\"}","url":7})", "no page address"},
      // The call's own fault comes first.
      {R"({"request":"{}"})", "malformed page call"},
      {R"({"request":"{\"cmd\":\"x\"}","url":"https://example.test/"} junk)",
       "malformed page call"},
  };
  for (const Case& c : cases) {
    auto refused = fw::ipc::parse_envelope(c.envelope);
    ASSERT_FALSE(refused) << c.envelope;
    EXPECT_EQ(refused.error(), c.error) << c.envelope;
  }
  // A url that is present but cannot be parsed fails with a message other than "no page address".
  auto no_url = fw::ipc::parse_envelope(R"({"request":"{\"cmd\":\"x\"}","url":"not a url"})");
  ASSERT_FALSE(no_url);
  EXPECT_NE(no_url.error(), "no page address");
}

TEST(Envelope, ReplyTexts) {
  // On success the payload is embedded as raw JSON under "value"; on failure it is escaped as a
  // JSON string under "error".
  EXPECT_EQ(fw::ipc::reply_text(true, R"({"kind":"text"})"),
            R"({"ok":true,"value":{"kind":"text"}})");
  EXPECT_EQ(fw::ipc::reply_text(false, "said \"no\"\n"), R"({"ok":false,"error":"said \"no\"\n"})");
}

// The copy's resolve is the only answer delivered, and the later reject on the original is
// ignored.
TEST(Reply, FirstAnswerWins) {
  std::vector<Answer> answers;
  fw::ipc::Reply reply([&](bool ok, std::string payload) { answers.push_back({ok, payload}); });
  fw::ipc::Reply copy = reply;
  copy.resolve("null");
  reply.reject("late");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok);
}

}  // namespace
