// Page calls as a back end hands them over: the envelope is read, the call judged by the access
// policy and routed to the event module, the command handler or a not-found answer.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/app/call.h"
#include "framework/testing/test_app.h"

namespace {

// One reply read back from the page: ok with its value, or not ok with the error text.
struct Answer {
  bool ok = false;
  nlohmann::json payload;
};

// An application with window "main" on the page `page`, allowing everything but commands that
// start with "secret", with a command handler that knows "known".
class PageCalls : public ::testing::Test {
 protected:
  // The access callback records each judgement as command, label, local or remote, and page
  // address. It refuses commands starting with "secret" by returning no entries; one default entry
  // stands for allowed.
  PageCalls() {
    fw::app::Context context;
    context.access =
        [this](
            std::string_view command, std::string_view label,
            const fw::ipc::PageOrigin& page) -> std::optional<std::vector<fw::acl::ResolvedEntry>> {
      judged.push_back(std::string(command) + " " + std::string(label) + " " +
                       (page.local ? "local" : "remote") + " " +
                       (page.url ? std::string(page.url->href()) : ""));
      if (command.starts_with("secret"))
        return std::nullopt;
      return std::vector<fw::acl::ResolvedEntry>(1);
    };
    test_app.with_context(std::move(context))
        .with_window("main")
        .with_invoke_handler([this](fw::app::Call call) {
          handled.push_back(call.message.command);
          if (call.message.command != "known")
            return false;
          EXPECT_EQ(call.message.window->label(), "main");
          call.reply.resolve("42");
          return true;
        });
    test_app.app();
    window = test_app.backend().window("main");
    // Gives the page a network address, so calls are judged as remote until a test navigates
    // elsewhere.
    window->navigate("https://example.test/page");
  }

  // Sends a raw envelope through the page and turns the loop until the reply callback has run. A
  // missing reply parses as an empty object, which reads as not ok with a null error.
  Answer call(const std::string& request) {
    std::optional<std::string> reply;
    window->page_call(request, [&](std::string text) { reply = std::move(text); });
    EXPECT_TRUE(test_app.backend().turn_until([&] { return reply.has_value(); })) << request;
    auto json = nlohmann::json::parse(reply.value_or("{}"));
    if (json.value("ok", false))
      return {true, json["value"]};
    return {false, json.value("error", nlohmann::json())};
  }

  fw::testing::TestApp test_app;
  std::shared_ptr<fw::testing::HeadlessWindow> window;
  std::vector<std::string> judged;
  std::vector<std::string> handled;
};

TEST_F(PageCalls, RefusesBeforeAnyHandlerAndRoutesTheRest) {
  auto refused = call(R"({"cmd":"secret_read"})");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload, "command secret_read not allowed for this page");
  EXPECT_TRUE(handled.empty());
  // The caller is judged by the address its transport reported, not by anything it sent.
  EXPECT_EQ(judged, std::vector<std::string>{"secret_read main remote https://example.test/page"});

  auto known = call(R"({"cmd":"known","json":{}})");
  EXPECT_TRUE(known.ok);
  EXPECT_EQ(known.payload, 42);

  auto unknown = call(R"({"cmd":"unknown"})");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.payload, "command unknown not found");
  EXPECT_EQ(handled, (std::vector<std::string>{"known", "unknown"}));

  // window.minimize is routed away from the handler and is not a command that route knows, so it
  // is not found while handled stays at two.
  auto module = call(R"({"cmd":"window.minimize"})");
  EXPECT_EQ(module.payload, "command window.minimize not found");
  EXPECT_EQ(handled.size(), 2u);

  // Only the first 19 characters, the fixed wording, are compared.
  EXPECT_EQ(call("{").payload.get<std::string>().substr(0, 19), "malformed page call");
}

TEST_F(PageCalls, EmbeddedPagesAreLocal) {
  // The host comparison keeps case: "Embedded" is local and "embedded" is remote.
  window->navigate("app://Embedded/index.html");
  call(R"({"cmd":"known"})");
  window->navigate("app://embedded/index.html");
  call(R"({"cmd":"known"})");
  EXPECT_EQ(judged, (std::vector<std::string>{"known main local app://Embedded/index.html",
                                              "known main remote app://embedded/index.html"}));
}

TEST_F(PageCalls, EventModuleDeliversToListenersOnly) {
  // The listen answer is the listener id, which appears in the expected script and is used to
  // unlisten.
  auto id = call(R"({"cmd":"event.listen","json":{"event":"ping"}})");
  ASSERT_TRUE(id.ok);
  EXPECT_TRUE(call(R"({"cmd":"event.emit","json":{"event":"other","payload":1}})").ok);
  // An emit for an event nobody listens to runs no script.
  EXPECT_TRUE(window->scripts().empty());
  // The payload holds a single quote, a double quote and a closing tag, so its escaping into the
  // script can be checked.
  EXPECT_TRUE(call(R"({"cmd":"event.emit","json":{"event":"ping","payload":"a'b\"</c>"}})").ok);
  ASSERT_EQ(window->scripts().size(), 1u);
  // The detail reaches the page as one string literal.
  EXPECT_EQ(window->scripts()[0],
            "document.dispatchEvent(new CustomEvent('__fw_event', {detail: "
            "\"{\\\"event\\\":\\\"ping\\\",\\\"id\\\":" +
                id.payload.dump() + ",\\\"payload\\\":\\\"a'b\\\\\\\"</c>\\\"}\"}));");

  // After unlistening, emit_to the window adds no script. An emit without an event name fails.
  EXPECT_TRUE(
      call(R"({"cmd":"event.unlisten","json":{"event":"ping","id":)" + id.payload.dump() + "}}")
          .ok);
  EXPECT_TRUE(call(R"({"cmd":"event.emit_to","json":{"target":"main","event":"ping"}})").ok);
  EXPECT_EQ(window->scripts().size(), 1u);
  EXPECT_FALSE(call(R"({"cmd":"event.emit","json":{}})").ok);

  // A new document has none of the old one's listeners.
  ASSERT_TRUE(call(R"({"cmd":"event.listen","json":{"event":"ping"}})").ok);
  // Navigating starts a new document, so the listener just registered is gone and the script count
  // stays at one.
  window->navigate("https://example.test/next");
  EXPECT_TRUE(call(R"({"cmd":"event.emit","json":{"event":"ping"}})").ok);
  EXPECT_EQ(window->scripts().size(), 1u);
}

TEST_F(PageCalls, ArgumentLookupTexts) {
  // A message with an object payload but no "note" key.
  fw::app::Message json{"save_note", nlohmann::json::object(), nullptr, test_app.app()};
  auto missing = fw::app::argument(json, "note");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "command save_note missing required key note");

  // A bytes payload has no keys, so lookup fails with its own text.
  fw::app::Message bytes{"save_note", std::vector<std::uint8_t>{1}, nullptr, test_app.app()};
  EXPECT_EQ(fw::app::argument(bytes, "note").error(),
            "command save_note expected a value for key note but the IPC call used a "
            "bytes payload");

  EXPECT_EQ(fw::ipc::invalid_args("note", "save_note", "missing field `text`"),
            "invalid args `note` for command `save_note`: missing field `text`");
}

}  // namespace
