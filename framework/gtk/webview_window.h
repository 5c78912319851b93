#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include <vector>

#include "framework/app/backend.h"
#include "framework/app/context.h"
#include "framework/gtk/top_frame_navigations.h"

namespace fw::gtk {

// A GTK window holding a menu bar slot and one WebKit web view.
class GtkWebViewWindow final : public app::NativeWindow,
                               public std::enable_shared_from_this<GtkWebViewWindow> {
 public:
  // `app_context` outlives the window.
  static Result<std::shared_ptr<GtkWebViewWindow>> create(const app::Context& app_context,
                                                          WebKitWebContext* context,
                                                          const app::WindowConfig& config,
                                                          app::WindowOptions options);
  ~GtkWebViewWindow() override;

  const std::string& label() const override { return label_; }
  Result<url::Url> current_url() const override;
  Result<void> evaluate_script(std::string script) override;
  Result<void> unminimize() override;
  Result<void> show() override;
  Result<void> set_focus() override;
  Result<void> minimize() override;
  Result<void> close() override;

  void set_menu(const app::Menu& menu) override;

  // Event-loop thread only.
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  WebKitWebView* web_view() const { return view_; }

 private:
  GtkWebViewWindow(const app::Context& context, std::shared_ptr<app::WindowHost> host,
                   std::string label)
      : context_(context), host_(std::move(host)), label_(std::move(label)) {}
  Result<void> on_window(void (*action)(GtkWindow*));
  void install_bridge(WebKitUserContentManager* manager,
                      const std::vector<std::string>& top_frame_scripts);
  void connect_signals();
  gboolean decide_navigation(WebKitPolicyDecision* decision);
  gboolean leave_embedded_page_after_its_frame(WebKitPolicyDecision* decision);

  const app::Context& context_;
  std::shared_ptr<app::WindowHost> host_;
  std::string label_;
  GtkWidget* window_ = nullptr;  // owned by GTK; null once destroyed
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::function<bool(const url::Url&)> on_navigation_;  // asked for top-frame navigations only
  TopFrameNavigations top_frame_navigations_;
  bool showing_embedded_page_ = false;  // the committed document is one of our embedded pages
};

}  // namespace fw::gtk
