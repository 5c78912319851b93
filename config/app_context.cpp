/*
 * Assembles the fixed application context: the main window and app configuration, the packed
 * launch-page assets, package information whose version is parsed from the build version, the IPC
 * access policy taken from the resolved permission table, and the default window icon.
 * create_app_context performs each step once, and context_thread_body only forwards to it. The
 * compiled-in version and permission data are expected to parse. If either fails, std::logic_error
 * leaves the context thread.
 */
#include "config/app_context.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "config/endpoints.h"
#include "config/permissions/authority.h"
#include "config/version.h"
#include "dist/launch_assets.h"
#include "framework/semver/semver.h"
#include "framework/url/url.h"

namespace tolvan {
namespace {

fw::app::WindowConfig main_window() {
  fw::app::WindowConfig window;
  // The label "main" is the only window label the permission capabilities grant commands to, so a
  // window under any other label gets no commands.
  window.label = "main";
  window.create_at_start = false;
  window.url = "index.html";
  window.title = "Tolvan Support Technician";
  window.inner_size = {1280, 860};
  window.min_inner_size = fw::app::Size{390, 720};
  window.resizable = window.maximizable = window.minimizable = window.closable = true;
  window.decorations = window.visible = window.focus = true;
  window.center = window.fullscreen = window.maximized = window.always_on_top = false;
  return window;
}

fw::app::Config configuration() {
  fw::app::Config config;
  config.product_name = "Tolvan Support";
  config.version = std::string(build_version);
  config.identifier = "com.orvenic.tolvansupport";
  config.windows = {main_window()};
  // Nested initializers build plugin, then "desktop", then "schemes", registering one desktop
  // scheme for the deep-link plugin.
  config.plugins["deep-link"] = {{"desktop", {{"schemes", {"tolvansupport"}}}}};
  return config;
}

// Compiled-in values that cannot fail to parse; a failure is a programming error and ends the
// context thread abnormally.
template <class T>
T expect(std::optional<T> value, const char* what) {
  // An empty optional throws with the caller's description, for example "build version does not
  // parse".
  if (!value)
    throw std::logic_error(std::string(what) + " does not parse");
  return std::move(*value);
}

}  // namespace

AppContext create_app_context(fw::assets::AssetTable assets) {
  AppContext context;
  context.config = configuration();
  // The asset table is moved into shared ownership, so the caller's table is left moved-from.
  context.assets = std::make_shared<fw::assets::AssetTable>(std::move(assets));
  // The version is parsed from the same build_version string that config.version copies, so the
  // two always agree.
  context.package_info = {"Tolvan Support",
                          expect(fw::semver::Version::parse(build_version), "build version"), "",
                          "Tolvan Support native web app shell", "tolvan-support-native-app"};
  // build_authority runs again here and throws std::logic_error if the fixed capabilities do not
  // resolve, so the policy is never built from partial data.
  context.access = fw::ipc::access_policy(build_authority().resolved);
  context.default_window_icon = default_window_icon();
  return context;
}

AppContext context_thread_body(fw::assets::AssetTable assets) {
  return create_app_context(std::move(assets));
}

}  // namespace tolvan
