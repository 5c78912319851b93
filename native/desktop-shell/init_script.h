#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/version.h"
#include "native/desktop-auth/native_auth_payload.h"

namespace tolvan {

// The console URL whose navigation starts an interactive update check.
const std::string& check_for_updates_url();

// The native information object that service pages and the embedded pages see.
struct NativeInfo {
  std::optional<std::string> auth_scheme;  // null when no sign-in scheme is configured
  std::string check_url;
  std::string version;

  // Compact JSON with the members in key order: authScheme, checkUrl, version.
  std::string to_json() const;
};

// The information of this build with the given sign-in scheme.
NativeInfo make_native_info(std::optional<std::string> auth_scheme);

// Defines the frozen `__TOLVAN_SUPPORT_NATIVE__` on the console host, on subdomains of the
// service domain and on the embedded pages (top frame only).
std::string native_info_script(const NativeInfo& info);

// Defines the locked `__TOLVAN_SUPPORT_CLIPBOARD__` with read() and write(payload) on the console
// origin (top frame only). Every line ends with CR LF.
const std::string& clipboard_bridge_script();

// Hands a pending sign-in result to the page once per origin, marked in its sessionStorage.
std::string pending_auth_script(const NativeAuthPayload& payload);

// Runs `pending_auth_script` only in the top frame of pages on the service domain or one of its
// subdomains.
std::string sign_in_guard_script(std::string_view pending_auth_script);

// The whole initialisation script of the main window: the native information, the clipboard
// object and, when the launch carried a sign-in result, that result behind a service-domain test.
std::string shell_init_script(std::string_view native_info_script,
                              std::optional<std::string_view> pending_auth_script);

}  // namespace tolvan
