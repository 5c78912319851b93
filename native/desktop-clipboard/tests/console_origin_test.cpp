/*
 * Tests that ensure_console_origin lets a window through only when its label is exactly `main` and
 * its address is an https page under `/session/` on the console host, and refuses everything else
 * with one fixed message. Each case builds a TestWindow from a label and a parsed address, so the
 * gate sees only what that window reports. A second test makes the address lookup fail and expects
 * the framework's error text to come back unchanged.
 */
#include "native/desktop-clipboard/console_origin.h"

#include <string>

#include <gtest/gtest.h>

#include "config/endpoints.h"
#include "native/desktop-clipboard/tests/test_window.h"

namespace tolvan {
namespace {

// Compared word for word with the gate's refusal, so changing the gate's message means changing
// this text too.
constexpr const char* kRefused = "Clipboard access is restricted to the technician console";

// Used to show that the host comparison ignores case, e.g. "a.b" becomes "A.B"; the cast to
// unsigned char keeps std::toupper defined for bytes above 127.
std::string uppercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

struct GateCase {
  std::string label;
  std::string address;
  bool allowed;
};

TEST(EnsureConsoleOrigin, AllowsOnlyConsoleSessionPagesInWindowMain) {
  const std::string host(console_host);
  // The parent-domain row takes the host after its first dot, so it assumes the console host has a
  // dot; with none, find gives npos, npos + 1 is 0, and the row would hold the whole host.
  const GateCase cases[] = {
      {"main", "https://" + host + "/session/", true},
      {"main", "https://" + host + "/session/abc/def?x=1#frag", true},
      {"main", "https://" + host + ":443/session/abc", true},
      {"main", "https://" + uppercase(host) + "/session/abc", true},
      {"main", "HTTPS://" + host + "/session/abc", true},
      // The path is compared as serialized: nothing is decoded, but dot segments are gone.
      {"main", "https://" + host + "/session/%41b", true},
      {"main", "https://" + host + "/session/../x", false},
      {"main", "https://" + host + "/session/%2E%2E/x", false},
      {"main", "https://" + host + "/session", false},
      {"main", "https://" + host + "/Session/abc", false},
      {"main", "https://" + host + "/sessions/abc", false},
      {"main", "https://" + host + "/", false},
      {"main", "https://" + host + "/x/session/abc", false},
      {"main", "https://" + host + "/%73ession/abc", false},
      {"main", "https://" + host + ":8443/session/abc", false},
      {"main", "http://" + host + "/session/abc", false},
      {"main", "http://" + host + ":443/session/abc", false},
      {"main", "wss://" + host + "/session/abc", false},
      {"main", "https://sub." + host + "/session/abc", false},
      {"main", "https://" + host + "./session/abc", false},
      {"main", "https://" + host.substr(host.find('.') + 1) + "/session/abc", false},
      {"main", "https://" + host + ".evil.test/session/abc", false},
      {"main", "https://user:pw@" + host + "/session/abc", true},
      {"main", "about:blank", false},
      {"main", "app://localhost/index.html", false},
      {"other", "https://" + host + "/session/abc", false},
      {"Main", "https://" + host + "/session/abc", false},
      {"", "https://" + host + "/session/abc", false},
  };
  for (const auto& c : cases) {
    auto url = fw::url::Url::parse(c.address);
    ASSERT_TRUE(url.ok()) << c.address;
    test_support::TestWindow window(c.label, *url);
    auto result = ensure_console_origin(window);
    EXPECT_EQ(result.ok(), c.allowed) << c.label << " " << c.address;
    // The message is checked only when both the expectation and the result say refused; a row that
    // is wrongly allowed is already reported by the line above.
    if (!c.allowed && !result.ok()) {
      EXPECT_EQ(result.error(), kRefused);
    }
  }
}

TEST(EnsureConsoleOrigin, PassesTheFrameworksTextWhenTheAddressCannotBeRead) {
  // The address is read first: its failure wins even in a window that is not `main`.
  for (const char* label : {"main", "other"}) {
    // current_url returns this failure on every call, so the gate must pass the framework's text
    // through and not replace it with kRefused.
    test_support::TestWindow window(label, fw::fail("the web view is gone"));
    auto result = ensure_console_origin(window);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "the web view is gone");
  }
}

}  // namespace
}  // namespace tolvan
