#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <system_error>

#include "framework/app/app_core.h"
#include "framework/app/backend.h"
#include "framework/app/fatal.h"
#include "framework/app/page_host.h"
#include "framework/gtk/asset_scheme.h"
#include "framework/gtk/backend.h"
#include "framework/gtk/loop_thread.h"
#include "framework/gtk/menu_bar.h"
#include "framework/gtk/webview_window.h"

namespace fw::gtk {
namespace {

// Without a GPU render node, WebKit's DMA-BUF renderer takes over a second to put a page's first
// frame on screen (measured under Xvfb); its shared-memory renderer does it at once. A choice made
// in the environment is left alone.
void prefer_shared_memory_rendering_without_gpu() {
  std::error_code error;
  for (const auto& node : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (node.path().filename().string().starts_with("renderD"))
      return;
  }
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", /*overwrite=*/0);
}

class GtkBackend final : public app::Backend {
 public:
  Result<void> init_event_loop() override {
    prefer_shared_memory_rendering_without_gpu();
    if (!gtk_init_check(nullptr, nullptr))
      return fail("cannot open the display");
    return success();
  }

  Result<app::WindowHandle> create_window(app::AppCore& core, const app::WindowConfig& config,
                                          app::WindowOptions options) override {
    FW_TRY(auto window,
           GtkWebViewWindow::create(core, web_context(core), config, std::move(options)));
    if (core.menu)
      window->set_menu_bar(build_menu_bar(core, *window, *core.menu));
    return app::WindowHandle(window);
  }

  Result<void> set_menu(app::AppCore& core, const app::Menu& menu) override {
    for (auto& [label, handle] : core.windows) {
      auto* window = static_cast<GtkWebViewWindow*>(handle.get());
      window->set_menu_bar(build_menu_bar(core, *window, menu));
    }
    return success();
  }

  [[noreturn]] void run(std::function<void()> on_ready) override {
    auto* ready = new std::function<void()>(std::move(on_ready));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        ready, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    gtk_main();
    // The last window has closed: end at once, without waiting for running tasks.
    app::exit_now(0);
  }

 private:
  WebKitWebContext* web_context(app::AppCore& core) {
    if (!context_) {
      context_ = webkit_web_context_new();
      register_asset_scheme(context_, core.context.assets);
    }
    return context_;
  }

  WebKitWebContext* context_ = nullptr;
};

}  // namespace

std::unique_ptr<app::Backend> make_backend() {
  return std::make_unique<GtkBackend>();
}

}  // namespace fw::gtk
