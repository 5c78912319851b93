/*
 * Decides whether the window loads a URL: a native sign-in start (only with a scheme) or the exact
 * update-check URL goes to its action instead and is not loaded.
 */
#include "native/desktop-updates/navigation.h"

#include "native/desktop-updates/init_script.h"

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

}  // namespace tolvan
