// A stand-in for the program that shows an embedded page of the test's own: one window, labelled
// as the command line says, with the program's initialisation script and access policy.
//
//   tolvan-bridge-host LABEL PAGE_FILE
//
// PAGE_FILE is read once at start and served from memory as app://Embedded/index.html.

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "config/permissions/authority.h"
#include "framework/app/builder.h"
#include "framework/app/platform_backend.h"
#include "framework/app/window_builder.h"
#include "native/desktop-auth/auth_scheme.h"
#include "native/desktop-shell/init_script.h"
#include "tests/e2e/bridge_host/page_provider.h"

namespace {

fw::app::Config configuration(std::string label) {
  fw::app::WindowConfig window;
  window.label = std::move(label);
  window.create_at_start = false;
  window.url = "index.html";
  window.title = "Bridge host";
  fw::app::Config config;
  config.product_name = "Bridge host";
  config.version = std::string(tolvan::build_version);
  config.identifier = "test.bridge-host";
  config.windows = {window};
  config.plugins["deep-link"] = {{"desktop", {{"schemes", {"tolvansupport"}}}}};
  return config;
}

// The window, with the initialisation script the program builds for a launch without sign-in.
fw::Result<void> create_window(fw::app::App& app) {
  auto info = tolvan::make_native_info(tolvan::configured_auth_scheme(app.config()));
  std::string script = tolvan::shell_init_script(tolvan::native_info_script(info), std::nullopt);
  FW_TRY(auto builder, app.window_builder(app.config().windows.front()));
  builder.initialization_script(std::move(script));
  FW_CHECK(builder.build());
  return fw::success();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LABEL PAGE_FILE\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[2], std::ios::binary);
  std::ostringstream page;
  page << file.rdbuf();
  if (!file) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
    return 2;
  }

  fw::app::Context context;
  context.config = configuration(argv[1]);
  context.assets = std::make_shared<bridge_host::PageProvider>(page.str());
  context.access = fw::ipc::access_policy(tolvan::build_authority().resolved);

  fw::app::Builder builder(fw::app::make_platform_backend());
  builder.setup(create_window);
  auto app = std::move(builder).build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "%s: %s\n", argv[0], app.error().c_str());
    return 1;
  }
  fw::app::run(std::move(app).value());
}
