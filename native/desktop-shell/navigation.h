#pragma once

#include <functional>
#include <optional>
#include <string>

#include "framework/app/app.h"
#include "framework/url/url.h"

namespace tolvan {

// What the navigation handler of the main window acts with.
struct NavigationActions {
  // Opens a sign-in start in the user's browser.
  std::function<void(const fw::url::Url&)> open_sign_in;
  // Starts an interactive update check. While it is empty, the check-for-updates URL loads like
  // any other page.
  std::function<void()> check_for_updates;
};

// Decides one navigation of the main window: true lets it go on, false cancels it. A sign-in
// start (only with a configured scheme) is opened in the browser instead; the check-for-updates
// URL, compared as the whole URL text, starts an update check instead.
bool route_navigation(const std::optional<std::string>& auth_scheme,
                      const NavigationActions& actions, const fw::url::Url& url);

// The handler's state, fixed when the main window is created.
struct NavigationState {
  fw::app::App app;
  std::optional<std::string> auth_scheme;
  // Starts an interactive update check.
  std::function<void()> on_check_for_updates;
};

// The main window's navigation handler: true lets the navigation go on.
bool handle_navigation(const NavigationState& state, const fw::url::Url& url);

}  // namespace tolvan
