/*
 * Presents a GTK window, holding a menu bar slot and one WebKit web view, as the framework's
 * NativeWindow. Instances come only from create, since the constructor is private, and are held
 * through a shared_ptr. The *_on_loop overrides carry out the window operations. is_open depends
 * on window_ alone, which goes null once GTK destroys the window.
 */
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
class GtkWebViewWindow final : public app::NativeWindow {
 public:
  // `app_context` outlives the window.
  static Result<std::shared_ptr<GtkWebViewWindow>> create(const app::Context& app_context,
                                                          WebKitWebContext* context,
                                                          const app::WindowConfig& config,
                                                          app::WindowOptions options);
  ~GtkWebViewWindow() override;

  void set_menu(const app::Menu& menu) override;

  // Event-loop thread only.
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  WebKitWebView* web_view() const { return view_; }

 protected:
  // Turns false only when window_ is nulled, so each path that destroys the GTK window must clear
  // that pointer.
  bool is_open() const override { return window_ != nullptr; }
  Result<url::Url> current_url_on_loop() const override;
  void evaluate_script_on_loop(const std::string& script) override;
  Result<void> unminimize_on_loop() override;
  Result<void> show_on_loop() override;
  Result<void> set_focus_on_loop() override;
  Result<void> minimize_on_loop() override;
  Result<void> close_on_loop() override;

 private:
  // Reached only through create, which may fail. context_ keeps a reference to `context`, so that
  // Context must outlive the window, as create's comment requires.
  GtkWebViewWindow(const app::Context& context, std::shared_ptr<app::WindowHost> host,
                   std::string label)
      : NativeWindow(std::move(label)), context_(context), host_(std::move(host)) {}
  void install_bridge(WebKitUserContentManager* manager,
                      const std::vector<std::string>& top_frame_scripts);
  void connect_signals();
  gboolean decide_navigation(WebKitPolicyDecision* decision);
  gboolean leave_embedded_page_after_its_frame(WebKitPolicyDecision* decision);

  const app::Context& context_;
  std::shared_ptr<app::WindowHost> host_;
  GtkWidget* window_ = nullptr;  // owned by GTK; null once destroyed
  // Raw pointers into the window's widget tree; nothing here frees them.
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::function<bool(const url::Url&)> on_navigation_;  // asked for top-frame navigations only
  TopFrameNavigations top_frame_navigations_;
  bool showing_embedded_page_ = false;  // the committed document is one of our embedded pages
};

}  // namespace fw::gtk
