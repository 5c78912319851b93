#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <system_error>

#include "framework/app/main_thread.h"
#include "framework/app/platform_backend.h"
#include "framework/gtk/asset_scheme.h"
#include "framework/gtk/clipboard_gtk.h"
#include "framework/gtk/dialog.h"
#include "framework/gtk/opener.h"
#include "framework/gtk/webview_window.h"
#include "framework/posix/deep_link.h"
#include "framework/posix/single_instance.h"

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
  Result<void> init_event_loop(const app::Context& context) override {
    prefer_shared_memory_rendering_without_gpu();
    if (!gtk_init_check(nullptr, nullptr))
      return fail("cannot open the display");
    context_ = &context;
    return success();
  }

  void run_event_loop() override { gtk_main(); }
  void quit_event_loop() override { gtk_main_quit(); }

  // Always queued on the default main context, so the job runs on the event-loop thread even when
  // the loop is not turning yet.
  void queue_on_loop(std::function<void()> job) override {
    using Job = std::function<void()>;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          (*static_cast<Job*>(data))();
          return G_SOURCE_REMOVE;
        },
        new Job(std::move(job)), [](gpointer data) { delete static_cast<Job*>(data); });
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
  }

  Result<std::shared_ptr<app::NativeWindow>> create_window(const app::WindowConfig& config,
                                                           app::WindowOptions options) override {
    FW_LOOP_THREAD_ONLY();
    FW_TRY(auto window,
           GtkWebViewWindow::create(*context_, web_context(), config, std::move(options)));
    return std::shared_ptr<app::NativeWindow>(std::move(window));
  }

  std::unique_ptr<app::ClipboardFacility> system_clipboard() override {
    return make_gtk_clipboard();
  }
  std::unique_ptr<app::Facility> dialogs() override { return std::make_unique<DialogFacility>(); }
  std::unique_ptr<app::Facility> opener() override { return std::make_unique<OpenerFacility>(); }
  std::unique_ptr<app::Facility> single_instance(app::SingleInstanceHandler handler,
                                                 app::DeepLinkIntegration deep_link) override {
    return std::make_unique<posix::SingleInstance>(std::move(handler), deep_link);
  }
  std::unique_ptr<app::Facility> deep_link() override {
    return std::make_unique<posix::DeepLinkFacility>();
  }

 private:
  WebKitWebContext* web_context() {
    if (!web_context_) {
      web_context_ = webkit_web_context_new();
      register_asset_scheme(web_context_, context_->assets);
    }
    return web_context_;
  }

  const app::Context* context_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
};

}  // namespace
}  // namespace fw::gtk

namespace fw::app {

std::unique_ptr<Backend> make_platform_backend() {
  return std::make_unique<gtk::GtkBackend>();
}

}  // namespace fw::app
