#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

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

class GtkBackend final : public app::Backend {
 public:
  Result<void> init_event_loop() override {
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
