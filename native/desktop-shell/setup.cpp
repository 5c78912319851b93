/*
 * Sets up the desktop shell on the app in a fixed order. It registers the deep-link scheme,
 * subscribes to sign-in callbacks and picks up a pending one from the launch URLs. It then builds
 * the main window from the first configured window, with the init script and the navigation
 * handler, installs the menu and starts periodic update checks. The pending sign-in is read before
 * the init script is built, because the script embeds it. A failed scheme registration is only
 * printed, while a missing facility or an empty window list returns an error.
 */
#include "native/desktop-shell/setup.h"

#include <cstdio>
#include <optional>
#include <string>

#include "framework/app/deep_link.h"
#include "framework/app/menu.h"
#include "framework/app/window_builder.h"
#include "native/desktop-auth/auth_callback.h"
#include "native/desktop-auth/auth_scheme.h"
#include "native/desktop-auth/delivery.h"
#include "native/desktop-shell/init_script.h"
#include "native/desktop-shell/navigation.h"
#include "native/desktop-updates/update_flow.h"
#include "native/desktop-updates/update_triggers.h"

namespace tolvan {
namespace {

void register_scheme(fw::app::DeepLink& deep_link) {
  // On failure the reason is written to stderr and setup continues without the scheme.
  if (auto registered = deep_link.register_all(); !registered) {
    std::string line =
        "Could not register Tolvan Support deep-link scheme: " + registered.error() + "\n";
    std::fputs(line.c_str(), stderr);
  }
}

// Subscribes the warm sign-in road and looks for the cold one among the launch URLs.
std::optional<NativeAuthPayload> prepare_sign_in(fw::app::App& app, fw::app::DeepLink& deep_link) {
  auto scheme = configured_auth_scheme(app.config());
  // With no configured scheme there is neither a subscription for later callbacks nor a look at
  // the launch URLs.
  if (!scheme)
    return std::nullopt;
  // The subscription is moved into the callback, so it lives as long as the deep-link handler
  // holds the callback.
  deep_link.on_open_url([subscription = AuthSubscription{app, *scheme}](std::string_view urls) {
    on_deep_link_urls(subscription, urls);
  });
  auto launch = deep_link.get_current();
  // A failed lookup and an empty value are both treated as no pending sign-in.
  if (!launch || !*launch)
    return std::nullopt;
  return first_auth_callback(**launch, *scheme);
}

fw::app::Menu application_menu() {
  fw::app::MenuItem check{"check_for_updates", "Check for Updates\u2026", true, std::nullopt};
  fw::app::Submenu updates{"Software Updates", true, {check}};
  fw::app::Menu menu = fw::app::default_menu();
  menu.append(std::move(updates));
  return menu;
}

}  // namespace

fw::Result<void> setup_desktop_shell(fw::app::App& app) {
  auto* deep_link = app.facility<fw::app::DeepLink>();
  if (!deep_link)
    return fw::fail("the deep-link facility is missing");

  register_scheme(*deep_link);
  auto pending = prepare_sign_in(app, *deep_link);

  // The app is copied into the callback, so the callback does not depend on the reference that
  // setup received.
  NavigationState navigation{app, configured_auth_scheme(app.config()),
                             [app] { start_update_check(app, true); }};

  auto native_info = native_info_script(make_native_info(configured_auth_scheme(app.config())));
  std::optional<std::string> pending_script;
  if (pending)
    pending_script = pending_auth_script(*pending);
  std::string init_script = shell_init_script(native_info, pending_script);

  const auto& windows = app.config().windows;
  if (windows.empty())
    return fw::fail("the configuration defines no window");
  // Only the first configured window is built here, and only it gets the init script and the
  // navigation handler.
  FW_TRY(auto builder, app.window_builder(windows.front()));
  builder.initialization_script(std::move(init_script))
      .on_navigation([navigation = std::move(navigation)](const fw::url::Url& url) {
        return handle_navigation(navigation, url);
      });
  FW_CHECK(builder.build());

  FW_CHECK(app.set_menu(application_menu()));
  app.on_menu_event(handle_menu_event);

  // Periodic checks start last, after the window and the menu are in place.
  run_periodic_update_checks(app);
  return fw::success();
}

}  // namespace tolvan
