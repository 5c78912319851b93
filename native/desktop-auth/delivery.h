#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/app/app.h"
#include "framework/app/window.h"
#include "native/desktop-auth/native_auth_payload.h"

namespace tolvan {

inline constexpr std::string_view main_window_label = "main";

// Hands one sign-in result on towards the page, on the caller's thread.
using DeliverNativeAuth = std::function<void(NativeAuthPayload)>;

// Whether a page on `host` may receive a sign-in result: the service domain itself or one of its
// subdomains, ASCII case and trailing dots ignored.
bool is_service_domain_host(std::string_view host, std::string_view service_domain);

// Sets the page's pending result and tells the page with the `tolvansupport:native-auth` event.
std::string native_auth_delivery_script(const NativeAuthPayload& payload);

// Brings `window` forward (unminimize, show, focus: each tried, failures ignored) and, when it
// shows a page on the service domain or a subdomain of it, evaluates the delivery script without
// waiting for it. Without a window nothing happens.
void deliver_native_auth(const fw::app::WindowHandle& window, NativeAuthPayload payload);

// The same for the application's main window.
void deliver_native_auth(const fw::app::App& app, NativeAuthPayload payload);

// Reads an announcement of deep links (a JSON array of URL strings) and hands the result of each
// sign-in callback of `scheme` to `deliver`, in array order. The whole announcement is ignored
// unless it is an array whose every element is a string holding a valid URL.
void on_deep_link_urls(std::string_view scheme, std::string_view urls_json,
                       const DeliverNativeAuth& deliver);

// What the deep-link listener holds for the run.
struct AuthSubscription {
  fw::app::App app;
  std::string scheme;
};

// The deep-link listener: delivers each callback of the announcement to the main window.
void on_deep_link_urls(const AuthSubscription& subscription, std::string_view urls_json);

}  // namespace tolvan
