/*
 * Tests drive requests through parse_request and handle_request against a small fake app. The
 * Bridge fixture puts one RecordingWindow labelled "main" into an AppCore. It installs an access
 * rule that refuses every command starting with "secret", and an invoke handler that records each
 * command it receives but answers only "known". Bridge::call parses the text, hands it to
 * handle_request with a page origin, and returns whatever the Reply callback last stored. Other
 * tests cover parse_request limits, argument lookup messages and Reply's first-answer rule.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app/app_core.h"
#include "framework/ipc/bridge.h"
#include "framework/ipc/call.h"

namespace {

using fw::ipc::Body;

// Every window operation succeeds and does nothing, except two: current_url always fails with
// "none", and evaluate_script appends its script to `scripts`, so event delivery can be checked as
// exact text.
class RecordingWindow final : public fw::app::WebViewWindow {
 public:
  explicit RecordingWindow(std::string label) : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  fw::Result<fw::url::Url> current_url() const override { return fw::fail("none"); }
  fw::Result<void> evaluate_script(std::string script) override {
    scripts.push_back(std::move(script));
    return fw::success();
  }
  fw::Result<void> unminimize() override { return fw::success(); }
  fw::Result<void> show() override { return fw::success(); }
  fw::Result<void> set_focus() override { return fw::success(); }
  fw::Result<void> minimize() override { return fw::success(); }
  fw::Result<void> close() override { return fw::success(); }

  std::vector<std::string> scripts;

 private:
  std::string label_;
};

// The flag and text handed to a Reply callback: ok is true after resolve. If no reply arrives, the
// defaults of false and empty are what Bridge::call returns.
struct Answer {
  bool ok = false;
  std::string payload;
};

struct Bridge {
  std::shared_ptr<fw::app::AppCore> core = std::make_shared<fw::app::AppCore>();
  std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>("main");
  std::vector<std::string> handled;

  Bridge() {
    core->self = core;
    // Registered under the label "main", which the event.emit_to test targets.
    core->windows.emplace("main", window);
    // Allows everything but commands starting with "secret".
    core->context.access =
        [](std::string_view command, std::string_view,
           const fw::ipc::PageOrigin&) -> std::optional<std::vector<fw::acl::ResolvedEntry>> {
      if (command.starts_with("secret"))
        return std::nullopt;
      // A one-element vector of default entries counts as allowed, and nullopt counts as refused.
      return std::vector<fw::acl::ResolvedEntry>(1);
    };
    // Returning false for any command but "known" is what handle_request turns into "command
    // <name> not found".
    core->invoke_handler = [this](fw::ipc::Call call) {
      handled.push_back(call.message.command);
      if (call.message.command != "known")
        return false;
      call.reply.resolve("42");
      return true;
    };
  }

  Answer call(const std::string& request_text) {
    Answer answer;
    auto request = fw::ipc::parse_request(request_text);
    EXPECT_TRUE(request) << request_text;
    fw::ipc::PageOrigin page{true, nullptr};
    // The Answer is read as soon as handle_request returns, so each tested command must reply
    // within this call for its result to be seen.
    fw::ipc::handle_request(*core, window, page, std::move(request).value(),
                            fw::ipc::Reply([&answer](bool ok, std::string payload) {
                              answer = {ok, std::move(payload)};
                            }));
    return answer;
  }
};

// The access rule runs before the invoke handler: "secret_read" never reaches `handled`, while
// both "known" and "unknown" do.
TEST(Bridge, RefusesBeforeAnyHandlerAndRoutesTheRest) {
  Bridge bridge;
  auto refused = bridge.call(R"({"cmd":"secret_read"})");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload, "command secret_read not allowed for this page");
  EXPECT_TRUE(bridge.handled.empty());

  auto known = bridge.call(R"({"cmd":"known","json":{}})");
  EXPECT_TRUE(known.ok);
  EXPECT_EQ(known.payload, "42");

  auto unknown = bridge.call(R"({"cmd":"unknown"})");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.payload, "command unknown not found");
  EXPECT_EQ(bridge.handled, (std::vector<std::string>{"known", "unknown"}));
}

// The listener id comes back as the reply payload and is reused verbatim to build the unlisten
// call.
TEST(Bridge, EventModuleDeliversToListenersOnly) {
  Bridge bridge;
  auto id = bridge.call(R"({"cmd":"event.listen","json":{"event":"ping"}})");
  ASSERT_TRUE(id.ok);
  // Emitting an event nobody listens to still succeeds but writes no script.
  EXPECT_TRUE(bridge.call(R"({"cmd":"event.emit","json":{"event":"other","payload":1}})").ok);
  EXPECT_TRUE(bridge.window->scripts.empty());
  EXPECT_TRUE(
      bridge.call(R"({"cmd":"event.emit","json":{"event":"ping","payload":"a'b\"</c>"}})").ok);
  ASSERT_EQ(bridge.window->scripts.size(), 1u);
  // The detail reaches the page as one string literal.
  EXPECT_EQ(bridge.window->scripts[0],
            "document.dispatchEvent(new CustomEvent('__fw_event', {detail: "
            "\"{\\\"event\\\":\\\"ping\\\",\\\"id\\\":" +
                id.payload + ",\\\"payload\\\":\\\"a'b\\\\\\\"</c>\\\"}\"}));");

  // After unlisten with the same id, the emit_to to "main" adds nothing, so the script count stays
  // at 1.
  EXPECT_TRUE(
      bridge.call(R"({"cmd":"event.unlisten","json":{"event":"ping","id":)" + id.payload + "}}")
          .ok);
  EXPECT_TRUE(bridge.call(R"({"cmd":"event.emit_to","json":{"target":"main","event":"ping"}})").ok);
  EXPECT_EQ(bridge.window->scripts.size(), 1u);
  // An emit without an event name fails. window.minimize also fails through the bridge, even
  // though RecordingWindow::minimize itself succeeds.
  EXPECT_FALSE(bridge.call(R"({"cmd":"event.emit","json":{}})").ok);
  EXPECT_FALSE(bridge.call(R"({"cmd":"window.minimize"})").ok);
}

TEST(Bridge, MalformedRequestsAreRefused) {
  // Each text is refused for a different reason: empty, not an object, no cmd, a non-string cmd, a
  // byte above 255, and bytes given as a string.
  for (const char* text : {"", "[]", "{}", R"({"cmd":1})", R"({"cmd":"x","bytes":[256]})",
                           R"({"cmd":"x","bytes":"abc"})"}) {
    EXPECT_FALSE(fw::ipc::parse_request(text)) << text;
  }
  // Every byte is read: nothing but whitespace may follow the call.
  using namespace std::string_literals;
  for (const std::string& text : {R"({"cmd":"clipboard_read","json":{}})"
                                  "\0junk"s,
                                  R"({"cmd":"clipboard_read","json":{}} {})"s}) {
    const auto refused = fw::ipc::parse_request(text);
    ASSERT_FALSE(refused) << text;
    EXPECT_TRUE(refused.error().starts_with("malformed page call: invalid JSON at offset "))
        << refused.error();
  }
  // Leading space and a trailing CR LF count as whitespace and are accepted.
  EXPECT_TRUE(fw::ipc::parse_request(" {\"cmd\":\"x\",\"json\":{}}\r\n"));
  // A "bytes" array becomes a vector<uint8_t> body; 0 and 255 are the two ends of the allowed
  // range.
  auto bytes = fw::ipc::parse_request(R"({"cmd":"x","bytes":[0,255]})");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes->body), (std::vector<std::uint8_t>{0, 255}));
}

TEST(Bridge, DeeplyNestedArgumentsAreRefusedBeforeAnythingWalksThem) {
  auto deep = [](std::size_t levels) {
    return R"({"cmd":"event.emit","json":{"event":"ping","payload":)" + std::string(levels, '[') +
           std::string(levels, ']') + "}}";
  };
  // The call object and its arguments are two of the 128 levels.
  EXPECT_TRUE(fw::ipc::parse_request(deep(126)));
  // 127 array levels plus the two outer objects make 129, one past the limit. 30000 shows that a
  // far deeper text gets the same message.
  for (std::size_t levels : {127, 30000}) {
    const auto refused = fw::ipc::parse_request(deep(levels));
    ASSERT_FALSE(refused) << levels;
    EXPECT_EQ(refused.error(), "malformed page call: JSON nested deeper than 128 levels");
  }
}

TEST(Arguments, LookupAndWrappingTexts) {
  auto app = fw::app::App(std::make_shared<fw::app::AppCore>());
  fw::ipc::Message json{"clipboard_write", nlohmann::json::object(), nullptr, app};
  // An empty object has no "payload" key, so the lookup fails and names both the command and the
  // key.
  auto missing = fw::ipc::argument(json, "payload");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "command clipboard_write missing required key payload");

  // A bytes body has no keys at all, so any lookup fails with the bytes wording instead.
  fw::ipc::Message bytes{"clipboard_write", std::vector<std::uint8_t>{1}, nullptr, app};
  EXPECT_EQ(fw::ipc::argument(bytes, "payload").error(),
            "command clipboard_write expected a value for key payload but the IPC call used a "
            "bytes payload");

  EXPECT_EQ(fw::ipc::invalid_args("payload", "clipboard_write", "missing field `kind`"),
            "invalid args `payload` for command `clipboard_write`: missing field `kind`");
}

// A copy shares the answered state with the original: the copy's resolve reaches the callback, and
// the later reject on the original is dropped.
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
