/*
 * Decides each navigation of the main window. A sign-in start for the configured scheme is sent to
 * the browser, and the exact check-for-updates URL starts an update check; both cancel the
 * navigation, and anything else goes on. handle_navigation turns its fixed state into the actions,
 * with the sign-in start tested first.
 */
#include "native/desktop-shell/navigation.h"

#include "native/desktop-auth/sign_in_start.h"
#include "native/desktop-shell/init_script.h"

namespace tolvan {

bool route_navigation(const std::optional<std::string>& auth_scheme,
                      const NavigationActions& actions, const fw::url::Url& url) {
  if (auth_scheme && is_native_auth_start(url, *auth_scheme)) {
    actions.open_sign_in(url);
    return false;
  }
  if (actions.check_for_updates && url.href() == check_for_updates_url()) {
    actions.check_for_updates();
    return false;
  }
  return true;
}

bool handle_navigation(const NavigationState& state, const fw::url::Url& url) {
  const NavigationActions actions{
      [&state](const fw::url::Url& start) { open_sign_in_in_browser(state.app, start); },
      state.on_check_for_updates,
  };
  return route_navigation(state.auth_scheme, actions, url);
}

}  // namespace tolvan
