/*
 * Tests that run the clipboard commands end to end against a test backend installed in a
 * DesktopClipboard. Each call is started on a runtime task, the way the handler would start it,
 * and its reply is caught in a promise. The tests cover answer texts and write parsing, Base64
 * strictness and the size limit, and the order of argument, caller and clipboard checks. They also
 * check that a throwing job breaks the clipboard for good, and that the lock serialises concurrent
 * reads.
 */
#include "native/desktop-clipboard/clipboard_commands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/endpoints.h"
#include "framework/encoding/base64.h"
#include "framework/runtime/runtime.h"
#include "framework/testing/test_app.h"
#include "native/clipboard-core/png_conversion.h"
#include "native/desktop-clipboard/clipboard_jobs.h"
#include "native/desktop-clipboard/desktop_clipboard.h"
#include "native/desktop-clipboard/tests/test_window.h"

namespace tolvan {
namespace {

using namespace std::chrono_literals;

// Must match ensure_console_origin's refusal text exactly.
constexpr const char* kRefused = "Clipboard access is restricted to the technician console";

// A clipboard of the test: what it holds, what it was given, and how it misbehaves.
struct TestClipboard {
  // Guards every field below, because the backend runs on pool threads while test code reads and
  // writes them.
  std::mutex mutex;
  // Starts as a failure, so a read with nothing held rejects.
  fw::Result<ClipboardContent> content = fw::fail("empty");
  std::vector<ClipboardContent> written;
  int reads = 0;
  // Hook run during each read, outside the mutex. Tests use it to throw or to sleep.
  std::function<void()> during_read = [] {};
};

class TestBackend : public ClipboardBackend {
 public:
  explicit TestBackend(std::shared_ptr<TestClipboard> clipboard)
      : clipboard_(std::move(clipboard)) {}

  // The read is counted first, then the hook runs unlocked, so a sleeping hook does not block
  // hold(). The content is then returned under the lock.
  fw::Result<ClipboardContent> read() override {
    {
      std::lock_guard lock(clipboard_->mutex);
      ++clipboard_->reads;
    }
    clipboard_->during_read();
    std::lock_guard lock(clipboard_->mutex);
    return clipboard_->content;
  }
  fw::Result<void> write(const ClipboardContent& content) override {
    std::lock_guard lock(clipboard_->mutex);
    clipboard_->written.push_back(content);
    return fw::success();
  }

 private:
  std::shared_ptr<TestClipboard> clipboard_;
};

// One reply from a command: whether it resolved, and its JSON or error text.
struct Answer {
  bool resolved;
  std::string text;
  friend bool operator==(const Answer&, const Answer&) = default;
};

// Lets gtest print an Answer when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << (a.resolved ? "resolved " : "rejected ") << a.text;
}

Answer resolved(std::string json) {
  return {true, std::move(json)};
}
Answer rejected(std::string message) {
  return {false, std::move(message)};
}

// A URL that passes the origin check: the console origin with a path under /session/.
std::string session_page() {
  return std::string(console_origin) + "/session/abc";
}

class ClipboardCommands : public ::testing::Test {
 protected:
  // The system clipboard factory fails the test if it is ever called. The constructor installs the
  // TestBackend through with_state, and registers a copy of the handle as managed state; the copy
  // shares that same state.
  ClipboardCommands()
      : desktop_clipboard_([]() -> std::unique_ptr<fw::app::ClipboardFacility> {
          ADD_FAILURE() << "the system clipboard is not for these tests";
          return nullptr;
        }) {
    auto backend = std::make_unique<TestBackend>(clipboard_);
    (void)desktop_clipboard_.with_state([&](ClipboardState& state) {
      state.set_backend(std::move(backend));
      return fw::success();
    });
    test_app_.with_state(std::make_shared<DesktopClipboard>(desktop_clipboard_));
  }

  // Starts `command` as the command handler does, as a task on a worker, and waits for its answer.
  std::future<Answer> start(void (*command)(fw::app::Call), fw::ipc::Body body,
                            std::string address = session_page(), std::string label = "main") {
    // Held through a shared_ptr so the reply callback can outlive this call and still set the
    // value.
    auto answer = std::make_shared<std::promise<Answer>>();
    auto future = answer->get_future();
    auto url = fw::url::Url::parse(address);
    EXPECT_TRUE(url.ok()) << address;
    auto window = std::make_shared<test_support::TestWindow>(std::move(label), *url);
    // The command name is picked by comparing the function pointer with clipboard_read.
    fw::app::Call call{
        fw::app::Message{command == clipboard_read ? "clipboard_read" : "clipboard_write",
                         std::move(body), window, test_app_.app()},
        fw::ipc::Reply([answer](bool ok, std::string text) {
          answer->set_value({ok, std::move(text)});
        }),
        {}};
    (void)fw::runtime::spawn(
        [command, call = std::move(call)]() mutable { command(std::move(call)); });
    return future;
  }

  Answer run(void (*command)(fw::app::Call), fw::ipc::Body body,
             std::string address = session_page(), std::string label = "main") {
    auto future = start(command, std::move(body), std::move(address), std::move(label));
    // Waits at most 30 seconds, so a command that never answers fails the test instead of stalling
    // it.
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return future.get();
  }

  Answer read() { return run(clipboard_read, nlohmann::json::object()); }
  Answer write(nlohmann::json payload) {
    nlohmann::json args = nlohmann::json::object();
    args["payload"] = std::move(payload);
    return run(clipboard_write, std::move(args));
  }
  // Built without copies: image texts in these tests run to 22 MB.
  Answer write_image(std::string png_text) {
    nlohmann::json payload = nlohmann::json::object();
    payload["kind"] = "image";
    payload["png"] = std::move(png_text);
    return write(std::move(payload));
  }

  // Replaces what the clipboard holds, under its mutex, since reads may run on other threads.
  void hold(fw::Result<ClipboardContent> content) {
    std::lock_guard lock(clipboard_->mutex);
    clipboard_->content = std::move(content);
  }

  std::shared_ptr<TestClipboard> clipboard_ = std::make_shared<TestClipboard>();
  DesktopClipboard desktop_clipboard_;
  fw::testing::TestApp test_app_;
};

// A 2-by-1 RGBA image encoded by the core's own PNG encoder, so the write path accepts it.
std::vector<std::uint8_t> small_png() {
  fw::app::ClipboardImage image{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
  auto png = encode_rgba_to_png(image);
  EXPECT_TRUE(png.ok());
  return *png;
}

// Checks JSON escaping of a newline and quotes, Base64 of raw bytes, and that a read failure's
// text reaches the page unchanged.
TEST_F(ClipboardCommands, ReadAnswersWithThePayloadOfWhatTheClipboardHolds) {
  hold(ClipboardContent{ClipboardContent::Text{"line\none \"two\""}});
  EXPECT_EQ(read(), resolved(R"({"kind":"text","text":"line\none \"two\""})"));
  hold(ClipboardContent{ClipboardContent::Png{{1, 2, 3, 4}}});
  EXPECT_EQ(read(), resolved(R"({"kind":"image","png":"AQIDBA=="})"));
  hold(
      fw::fail("The clipboard contents were not available in the requested format or the "
               "clipboard is empty."));
  EXPECT_EQ(read(), rejected("The clipboard contents were not available in the requested format "
                             "or the clipboard is empty."));
}

// The read command ignores its body entirely, whether that is JSON or raw bytes.
TEST_F(ClipboardCommands, ReadIgnoresWhatThePageSends) {
  hold(ClipboardContent{ClipboardContent::Text{"abc"}});
  EXPECT_EQ(run(clipboard_read, nlohmann::json{{"payload", 1}}),
            resolved(R"({"kind":"text","text":"abc"})"));
  EXPECT_EQ(run(clipboard_read, std::vector<std::uint8_t>{1}),
            resolved(R"({"kind":"text","text":"abc"})"));
}

// Covers the object form, an image round trip and the array form with an empty string. The backend
// must receive all three, in order and unchanged.
TEST_F(ClipboardCommands, WriteResolvesWithNullAndHandsTheContentOn) {
  EXPECT_EQ(write({{"kind", "text"}, {"text", "grön\n"}}), resolved("null"));
  std::vector<std::uint8_t> png = small_png();
  EXPECT_EQ(write_image(fw::encoding::base64::encode(png)), resolved("null"));
  EXPECT_EQ(write(nlohmann::json::array({"text", ""})), resolved("null"));
  std::lock_guard lock(clipboard_->mutex);
  ASSERT_EQ(clipboard_->written.size(), 3u);
  EXPECT_EQ(std::get<ClipboardContent::Text>(clipboard_->written[0].value).text, "grön\n");
  EXPECT_EQ(std::get<ClipboardContent::Png>(clipboard_->written[1].value).bytes, png);
  EXPECT_EQ(std::get<ClipboardContent::Text>(clipboard_->written[2].value).text, "");
}

// Each entry breaks strict padded standard Base64 in some way, such as whitespace, other alphabets
// or wrong padding. All of them must fail at decoding and never reach the backend.
TEST_F(ClipboardCommands, WriteRefusesImageTextsThatAreNotStrictBase64) {
  const char* refused[] = {"aGk=\n", "aGk=\r\n", "aG k=", " aGk=", "aGk-",     "aGk_", "aGk", "aGk",
                           "aG==",   "aGl=",     "aGk==", "a===",  "aGk=aGk=", "=aGk", "aGk*"};
  for (const char* text : refused) {
    EXPECT_EQ(write_image(text), rejected("Invalid PNG encoding")) << text;
  }
  // Valid Base64 of bytes that are no PNG file: the core's decoder judges them.
  Answer not_png = write_image("aGk=");
  EXPECT_FALSE(not_png.resolved);
  EXPECT_NE(not_png.text, "Invalid PNG encoding");
  // The empty text decodes to no bytes, which the decoder then refuses.
  Answer empty = write_image("");
  EXPECT_FALSE(empty.resolved);
  EXPECT_NE(empty.text, "Invalid PNG encoding");
  std::lock_guard lock(clipboard_->mutex);
  EXPECT_TRUE(clipboard_->written.empty());
}

// At exactly the limit the text goes on to decoding and fails there. One character more is refused
// by size first, which proves the length check runs before decoding.
TEST_F(ClipboardCommands, ImageTextLengthIsJudgedBeforeDecoding) {
  // Characters outside the alphabet: decoding would say "Invalid PNG encoding".
  EXPECT_EQ(write_image(std::string(kMaxPngBase64Length, '-')), rejected("Invalid PNG encoding"));
  EXPECT_EQ(write_image(std::string(kMaxPngBase64Length + 1, '-')),
            rejected("Clipboard image exceeds 16 MiB"));
}

// A missing or malformed payload is reported even from a wrong page or window label. A valid
// payload from a wrong page is refused by the origin check instead.
TEST_F(ClipboardCommands, WriteArgumentErrorsComeBeforeTheGate) {
  EXPECT_EQ(run(clipboard_write, nlohmann::json::object(), "https://elsewhere.test/session/x"),
            rejected("invalid args `payload` for command `clipboard_write`: command "
                     "clipboard_write missing required key payload"));
  EXPECT_EQ(run(clipboard_write, nlohmann::json{{"payload", {{"kind", "text"}}}}, session_page(),
                "other"),
            rejected("invalid args `payload` for command `clipboard_write`: missing field `text`"));
  EXPECT_EQ(run(clipboard_write, nlohmann::json{{"payload", {{"kind", "text"}, {"text", "x"}}}},
                "https://elsewhere.test/session/x"),
            rejected(kRefused));
}

// Refusals come before any backend access, so the read counter stays at zero.
TEST_F(ClipboardCommands, RefusedCallersNeverReachTheClipboard) {
  hold(ClipboardContent{ClipboardContent::Text{"secret"}});
  EXPECT_EQ(run(clipboard_read, nlohmann::json::object(), "https://elsewhere.test/session/x"),
            rejected(kRefused));
  EXPECT_EQ(run(clipboard_read, nlohmann::json::object(), session_page(), "other"),
            rejected(kRefused));
  std::lock_guard lock(clipboard_->mutex);
  EXPECT_EQ(clipboard_->reads, 0);
  EXPECT_TRUE(clipboard_->written.empty());
}

// The throw inside the lock is answered with the runtime's panicked text. After that, every job
// that reaches with_state is rejected with "Clipboard unavailable", even one that would otherwise
// fail its size check or decoding.
TEST_F(ClipboardCommands, AJobThatThrowsUnderTheLockBreaksTheClipboardForGood) {
  clipboard_->during_read = [] { throw std::runtime_error("backend exploded"); };
  Answer panicked = read();
  EXPECT_FALSE(panicked.resolved);
  EXPECT_TRUE(panicked.text.starts_with("task ")) << panicked.text;
  EXPECT_TRUE(panicked.text.ends_with(" panicked with message \"backend exploded\""))
      << panicked.text;

  clipboard_->during_read = [] {};
  hold(ClipboardContent{ClipboardContent::Text{"abc"}});
  EXPECT_EQ(read(), rejected("Clipboard unavailable"));
  EXPECT_EQ(write({{"kind", "text"}, {"text", "x"}}), rejected("Clipboard unavailable"));
  EXPECT_EQ(write_image(std::string(kMaxPngBase64Length + 1, 'A')),
            rejected("Clipboard unavailable"));
  EXPECT_EQ(write_image("!!"), rejected("Clipboard unavailable"));
  // Argument and caller checks still come first.
  EXPECT_EQ(write({{"kind", "text"}}),
            rejected("invalid args `payload` for command `clipboard_write`: missing field `text`"));
  // The argument and origin checks still run before the lock, so their texts are unchanged.
  EXPECT_EQ(run(clipboard_read, nlohmann::json::object(), "https://elsewhere.test/session/x"),
            rejected(kRefused));
  std::lock_guard lock(clipboard_->mutex);
  // Only the first, throwing read ever reached the backend.
  EXPECT_EQ(clipboard_->reads, 1);
}

// Four reads are started without waiting in between. The hook tracks how many are inside at once
// and sleeps 20 ms to widen the overlap window. A peak of 1 shows that the lock serialises them.
TEST_F(ClipboardCommands, ConcurrentReadsAreSerialisedByTheLock) {
  std::atomic<int> inside{0};
  std::atomic<int> most_inside{0};
  clipboard_->during_read = [&] {
    int now = ++inside;
    int seen = most_inside.load();
    // Raises most_inside to now unless another thread already set a value at least as high; on
    // failure, compare_exchange_weak reloads seen.
    while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(20ms);
    --inside;
  };
  hold(ClipboardContent{ClipboardContent::Text{"abc"}});
  std::vector<std::future<Answer>> answers;
  for (int i = 0; i < 4; ++i) {
    answers.push_back(start(clipboard_read, nlohmann::json::object()));
  }
  for (auto& answer : answers) {
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(answer.get(), resolved(R"({"kind":"text","text":"abc"})"));
  }
  EXPECT_EQ(most_inside, 1);
  std::lock_guard lock(clipboard_->mutex);
  EXPECT_EQ(clipboard_->reads, 4);
}

}  // namespace
}  // namespace tolvan
