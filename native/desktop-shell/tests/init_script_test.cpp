/*
 * Checks the pieces of the shell's initialisation script: the frozen native-info object, the
 * clipboard bridge and the one-time pending sign-in hand-off. Golden strings pin each piece
 * exactly, whitespace and line endings included. The tests show how shell_init_script joins them:
 * native info, a newline, then the clipboard bridge. Only when a pending script is given does
 * another newline follow, with that script wrapped in a top-window guard for the service domain.
 */
#include "native/desktop-shell/init_script.h"

#include <string>

#include <gtest/gtest.h>

#include "config/endpoints.h"

namespace tolvan {
namespace {

// The golden texts below are written for the default endpoints of the build.
class GoldenShellInitScript : public ::testing::Test {
 protected:
  // GTEST_SKIP in SetUp stops the test body from running, so a build with other endpoints reports
  // these tests as skipped rather than failed.
  void SetUp() override {
    if (console_origin != "https://technician.tolvansupport.com" ||
        service_domain != "tolvansupport.com") {
      GTEST_SKIP() << "golden texts are written for the default service endpoints";
    }
  }
};

// Expected output of native_info_script when a scheme is configured. The JSON is frozen onto the
// window only in the top frame, and only on the console host, a subdomain of the service domain,
// or the embedded app: page. The version comes from build_version, so the text follows the build.
const std::string native_info_with_scheme =
    "\n"
    "        if (window.top === window && (location.hostname === 'technician.tolvansupport.com' "
    "|| location.hostname.endsWith('.tolvansupport.com') "
    "|| (location.protocol === 'app:' && location.hostname === 'Embedded'))) {\n"
    "            window.__TOLVAN_SUPPORT_NATIVE__ = Object.freeze("
    "{\"authScheme\":\"tolvansupport\","
    "\"checkUrl\":\"https://technician.tolvansupport.com/__native/check-for-updates\","
    "\"version\":\"" +
    std::string(build_version) +
    "\"});\n"
    "        }\n"
    "    ";

// Same guard and keys as above, with authScheme written as JSON null when no scheme is configured.
const std::string native_info_without_scheme =
    "\n"
    "        if (window.top === window && (location.hostname === 'technician.tolvansupport.com' "
    "|| location.hostname.endsWith('.tolvansupport.com') "
    "|| (location.protocol === 'app:' && location.hostname === 'Embedded'))) {\n"
    "            window.__TOLVAN_SUPPORT_NATIVE__ = Object.freeze("
    "{\"authScheme\":null,"
    "\"checkUrl\":\"https://technician.tolvansupport.com/__native/check-for-updates\","
    "\"version\":\"" +
    std::string(build_version) +
    "\"});\n"
    "        }\n"
    "    ";

// Unlike the native info, the bridge checks the exact console origin, and every line ends in CRLF.
// The property is neither writable nor configurable, and both calls go through
// window.__FW__.invoke with the commands clipboard_read and clipboard_write.
const std::string clipboard_bridge =
    "if (window.top === window && location.origin === \"https://technician.tolvansupport.com\") "
    "{\r\n"
    "  Object.defineProperty(window, \"__TOLVAN_SUPPORT_CLIPBOARD__\", {\r\n"
    "    value: Object.freeze({\r\n"
    "      version: 1,\r\n"
    "      read: () => window.__FW__.invoke(\"clipboard_read\"),\r\n"
    "      write: (payload) => window.__FW__.invoke(\"clipboard_write\", { payload }),\r\n"
    "    }),\r\n"
    "    writable: false,\r\n"
    "    configurable: false,\r\n"
    "  });\r\n"
    "}\r\n";

// The outer guard admits only the service domain and its subdomains in the top frame. The
// sessionStorage flag ts_cold_auth lets the payload appear once per tab session, even across
// reloads, and the empty catch ignores storage that throws.
const std::string pending_code_guard =
    "if (window.top === window && (location.hostname === 'tolvansupport.com' || "
    "location.hostname.endsWith('.tolvansupport.com'))) { "
    "try { if (!sessionStorage.getItem('ts_cold_auth')) { "
    "sessionStorage.setItem('ts_cold_auth', '1'); "
    "window.__TOLVAN_SUPPORT_PENDING_AUTH__ = {\"code\":\"abc-123\"}; } } catch (_) {} }";

// to_json is compact with keys in alphabetical order (authScheme, checkUrl, version), and a
// missing scheme becomes null rather than a dropped key.
TEST(NativeInfo, IsCompactWithSortedKeys) {
  EXPECT_EQ(make_native_info("tolvansupport").to_json(),
            R"({"authScheme":"tolvansupport","checkUrl":")" + check_for_updates_url() +
                R"(","version":")" + std::string(build_version) + R"("})");
  EXPECT_EQ(make_native_info(std::nullopt).to_json(),
            R"({"authScheme":null,"checkUrl":")" + check_for_updates_url() + R"(","version":")" +
                std::string(build_version) + R"("})");
}

TEST(NativeInfo, CheckUrlIsTheConsoleOriginsCheckPath) {
  EXPECT_EQ(check_for_updates_url(), std::string(console_origin) + "/__native/check-for-updates");
}

TEST_F(GoldenShellInitScript, WithoutPendingSignIn) {
  const std::string script =
      shell_init_script(native_info_script(make_native_info("tolvansupport")), std::nullopt);
  EXPECT_EQ(script, native_info_with_scheme + "\n" + clipboard_bridge);
  // With no pending piece, the whole script ends with the bridge's own CRLF.
  EXPECT_TRUE(script.ends_with("}\r\n"));
}

TEST_F(GoldenShellInitScript, WithPendingSignIn) {
  const std::string pending = pending_auth_script(NativeAuthPayload::with_code("abc-123"));
  // The pending piece comes last, after a second newline.
  EXPECT_EQ(shell_init_script(native_info_script(make_native_info("tolvansupport")), pending),
            native_info_with_scheme + "\n" + clipboard_bridge + "\n" + pending_code_guard);
}

TEST_F(GoldenShellInitScript, WithoutAuthScheme) {
  EXPECT_EQ(shell_init_script(native_info_script(make_native_info(std::nullopt)), std::nullopt),
            native_info_without_scheme + "\n" + clipboard_bridge);
}

TEST(PendingAuthScript, CarriesErrorPayload) {
  // pending_auth_script on its own has no host guard; the error variant writes an error key where
  // the code variant writes code.
  EXPECT_EQ(pending_auth_script(NativeAuthPayload::with_error("auth-callback-failed")),
            "try { if (!sessionStorage.getItem('ts_cold_auth')) { "
            "sessionStorage.setItem('ts_cold_auth', '1'); "
            "window.__TOLVAN_SUPPORT_PENDING_AUTH__ = {\"error\":\"auth-callback-failed\"}; } } "
            "catch (_) {}");
}

TEST(ClipboardBridgeScript, EndsEveryLineWithCrLf) {
  const std::string& script = clipboard_bridge_script();
  std::size_t lines = 0;
  // Each line feed must follow a carriage return.
  for (std::size_t at = 0; at < script.size(); ++at) {
    if (script[at] == '\n') {
      ++lines;
      EXPECT_TRUE(at > 0 && script[at - 1] == '\r') << "bare LF at " << at;
    }
  }
  // Eleven is the number of lines in the bridge's golden text above.
  EXPECT_EQ(lines, 11u);
  EXPECT_TRUE(script.ends_with("\r\n"));
}

}  // namespace
}  // namespace tolvan
