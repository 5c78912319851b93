#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "framework/app/app_core.h"
#include "framework/app/backend.h"
#include "framework/app/window.h"
#include "framework/gtk/top_frame_navigations.h"

namespace fw::gtk {

// A GTK window holding a menu bar slot and one WebKit web view.
class GtkWebViewWindow final : public app::WebViewWindow,
                               public std::enable_shared_from_this<GtkWebViewWindow> {
 public:
  static Result<std::shared_ptr<GtkWebViewWindow>> create(app::AppCore& core,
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

  // Event-loop thread only.
  void set_menu_bar(GtkWidget* menu_bar);
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  WebKitWebView* web_view() const { return view_; }

 private:
  GtkWebViewWindow(app::AppCore& core, std::string label) : core_(core), label_(std::move(label)) {}
  Result<void> on_window(void (*action)(GtkWindow*));
  void install_bridge(WebKitUserContentManager* manager, const std::string& init_script);
  void connect_signals();
  gboolean decide_navigation(WebKitPolicyDecision* decision);
  gboolean leave_embedded_page_after_its_frame(WebKitPolicyDecision* decision);

  app::AppCore& core_;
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
