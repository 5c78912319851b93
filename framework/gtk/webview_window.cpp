/*
 * Builds a GTK toplevel around a WebKitGTK web view and connects it to the window's host. create
 * configures the window from the WindowConfig, installs user scripts and message handlers on a
 * content manager, makes the view, packs it into a vertical box and loads the start URL. Bridge
 * calls from the page reach host_->page_call, and their replies are given later through
 * PendingReply. decide-policy tells top-frame navigations apart by consuming URLs announced in
 * top_frame_navigations_, either by the navigation handler or by create itself. load-changed
 * tracks whether a local page is showing, and destroy clears window_ and view_ and tells the host
 * the window closed.
 */
#include "framework/gtk/webview_window.h"

#include <gdk/gdkx.h>

#include "framework/app/main_thread.h"
#include "framework/app/page_host.h"
#include "framework/gtk/bridge_scripts.h"
#include "framework/gtk/menu_bar.h"

namespace fw::gtk {
namespace {

// Holds a pending reply of the page's bridge call; answers or releases it on the event loop.
class PendingReply {
 public:
  // Takes its own references on the reply and its JS context, so both outlive the signal handler
  // that supplied them.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  // The last owner can be the host's answer callback, released on whatever thread drops it, so the
  // unrefs are posted to the main thread.
  ~PendingReply() {
    app::post_to_main([reply = reply_, context = context_] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  // Wraps the text as a JS string in the page's context and returns it as the reply; the local ref
  // on the value is dropped afterwards.
  void answer(const std::string& text) const {
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// The engine's navigation interface tells the top frame's document of each navigation it starts
// before the engine asks whether it may; the bridge world listens to it.
void enable_navigation_interface(WebKitWebView* view) {
  // Scans every feature the engine knows for the one named NavigationAPI and enables it on this
  // view's settings.
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "NavigationAPI") == 0)
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  webkit_feature_list_unref(features);
}

// An alert is done and a confirm declined without anything shown, so no frame of any page can
// block the window with one; a prompt and the leave-page question stay the engine's.
gboolean answer_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  // TRUE means handled, so nothing is shown: alert() simply returns, and confirm() returns false.
  // FALSE leaves other dialog types to the engine's default handling.
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return TRUE;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

Result<std::shared_ptr<GtkWebViewWindow>> GtkWebViewWindow::create(const app::Context& app_context,
                                                                   WebKitWebContext* context,
                                                                   const app::WindowConfig& config,
                                                                   app::WindowOptions options) {
  // Held by a shared_ptr from the start, so the destroy handler can later call shared_from_this().
  std::shared_ptr<GtkWebViewWindow> self(
      new GtkWebViewWindow(app_context, std::move(options.host), config.label));
  self->on_navigation_ = std::move(options.on_navigation);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // On failure the partly built object is dropped; its destructor sees a null window_ and destroys
  // nothing.
  if (!window)
    return fail("the window could not be created");
  self->window_ = window;
  GtkWindow* gw = GTK_WINDOW(window);
  gtk_window_set_title(gw, config.title.c_str());
  gtk_window_set_default_size(gw, static_cast<int>(config.inner_size.width),
                              static_cast<int>(config.inner_size.height));
  // Only the configured limits are set, and hints tells GTK which fields to honour. For example,
  // with only min_inner_size 400x300, hints is GDK_HINT_MIN_SIZE and the zero max fields are
  // ignored; with neither limit, no hints are set.
  GdkGeometry geometry{};
  int hints = 0;
  if (config.min_inner_size) {
    geometry.min_width = static_cast<int>(config.min_inner_size->width);
    geometry.min_height = static_cast<int>(config.min_inner_size->height);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_inner_size) {
    geometry.max_width = static_cast<int>(config.max_inner_size->width);
    geometry.max_height = static_cast<int>(config.max_inner_size->height);
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints)
    gtk_window_set_geometry_hints(gw, nullptr, &geometry, GdkWindowHints(hints));
  gtk_window_set_resizable(gw, config.resizable);
  gtk_window_set_decorated(gw, config.decorations);
  gtk_window_set_deletable(gw, config.closable);
  gtk_window_set_keep_above(gw, config.always_on_top);
  if (config.center)
    gtk_window_set_position(gw, GTK_WIN_POS_CENTER);

  const app::RawIcon& icon = app_context.default_window_icon;
  // RGBA with alpha at 8 bits per sample, so a row is width*4 bytes (a 32-pixel-wide icon has
  // 128-byte rows). The null destroy function leaves the pixels unfreed.
  if (icon.rgba) {
    // The pixels are compiled in; the pixbuf refers to them in place.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
        icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr);
    gtk_window_set_icon(gw, pixbuf);
    // Drops only this function's reference; the window keeps its own for the icon.
    g_object_unref(pixbuf);
  }

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // Scripts and handlers go onto the manager before the view exists, so they are in place for the
  // first document.
  self->install_bridge(manager, options.top_frame_scripts);
  self->view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                             "user-content-manager", manager, nullptr));
  // The view holds its own reference to the manager.
  g_object_unref(manager);
  enable_navigation_interface(self->view_);

  self->box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The view is packed at the end, so a menu bar later packed at the start sits above it.
  gtk_box_pack_end(GTK_BOX(self->box_), GTK_WIDGET(self->view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), self->box_);
  // Signals are connected before the first load, so its decide-policy already reaches
  // decide_navigation.
  self->connect_signals();

  const std::string first = app::window_start_url(config.url);
  // Announced before load_uri because the engine's decide-policy question follows the load; this
  // way the first load counts as a top-frame navigation and passes through on_navigation_.
  self->top_frame_navigations_.announce(first);
  webkit_web_view_load_uri(self->view_, first.c_str());
  if (config.maximized)
    gtk_window_maximize(gw);
  if (config.fullscreen)
    gtk_window_fullscreen(gw);
  // focus applies only to a window shown here.
  if (config.visible) {
    gtk_widget_show_all(window);
    if (config.focus)
      gtk_window_present(gw);
  }
  return self;
}

// window_ is null once the destroy handler has run, so an already destroyed window is left alone.
GtkWebViewWindow::~GtkWebViewWindow() {
  if (window_)
    gtk_widget_destroy(window_);
}

void GtkWebViewWindow::install_bridge(WebKitUserContentManager* manager,
                                      const std::vector<std::string>& top_frame_scripts) {
  // Adds the script and drops the creator's reference, leaving the manager as the owner.
  auto add = [manager](WebKitUserScript* script) {
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  };
  auto add_top = [&add](std::string_view text) {
    add(webkit_user_script_new(std::string(text).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  };
  // This script is injected into all frames in the default world; the configured scripts go into
  // the top frame only, and the bridge script goes into the separate bridge_world.
  add(webkit_user_script_new(hide_navigation_script().data(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  for (const std::string& script : top_frame_scripts)
    add_top(script);
  add(webkit_user_script_new_for_world(
      bridge_world_script().data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_world, nullptr, nullptr));
  // Both handlers are registered in bridge_world, the world the bridge script runs in.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, bridge_handler,
                                                                         bridge_world);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, navigation_handler,
                                                                       bridge_world);
  // The detailed signal name selects messages for navigation_handler only.
  std::string announced = std::string("script-message-received::") + navigation_handler;
  g_signal_connect(
      manager, announced.c_str(),
      G_CALLBACK((+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        // Non-string messages are ignored; a string is the URL the top frame is about to navigate
        // to.
        if (!jsc_value_is_string(value))
          return;
        char* url = jsc_value_to_string(value);
        static_cast<GtkWebViewWindow*>(data)->top_frame_navigations_.announce(url);
        // announce took a std::string copy, so the GLib string can be freed.
        g_free(url);
      })),
      this);

  std::string signal = std::string("script-message-with-reply-received::") + bridge_handler;
  g_signal_connect(manager, signal.c_str(),
                   G_CALLBACK((+[](WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer data) -> gboolean {
                     auto* self = static_cast<GtkWebViewWindow*>(data);
                     auto pending =
                         std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
                     // A non-string message becomes an empty envelope rather than being refused.
                     char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
                     const std::string envelope = text ? text : "";
                     g_free(text);
                     // The answer callback shares ownership of the pending reply, so the reply
                     // lives until the host answers or drops the callback.
                     self->host_->page_call(
                         envelope, [pending](std::string answer) { pending->answer(answer); });
                     // TRUE tells WebKit the reply will be given later, through PendingReply.
                     return TRUE;
                   })),
                   this);
}

void GtkWebViewWindow::connect_signals() {
  g_signal_connect(view_, "decide-policy",
                   G_CALLBACK((+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) -> gboolean {
                     // Navigations go to decide_navigation; other decision types, such as
                     // responses, get the engine's default.
                     switch (type) {
                       case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
                         return static_cast<GtkWebViewWindow*>(data)->decide_navigation(decision);
                       case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
                         // A page opens no window and no browser of its own accord.
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                       default:
                         return FALSE;
                     }
                   })),
                   this);
  // answer_script_dialog needs no window, so no user data is passed.
  g_signal_connect(view_, "script-dialog", G_CALLBACK(answer_script_dialog), nullptr);
  g_signal_connect(view_, "load-changed",
                   G_CALLBACK((+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     auto* self = static_cast<GtkWebViewWindow*>(data);
                     // On commit the host learns the page was replaced, and showing_embedded_page_
                     // is recomputed from the committed address; an address that fails to parse
                     // counts as not local.
                     if (event == WEBKIT_LOAD_COMMITTED) {
                       self->host_->page_replaced();
                       auto shown = url::Url::parse(webkit_web_view_get_uri(self->view_));
                       self->showing_embedded_page_ = shown && app::is_local_page(*shown);
                     }
                   })),
                   this);
  // The pointers are cleared so the destructor and set_menu never touch destroyed widgets. keep
  // holds this object alive through host_->closed(), even if that call drops its last other owner.
  g_signal_connect(window_, "destroy", G_CALLBACK((+[](GtkWidget*, gpointer data) {
                     auto* self = static_cast<GtkWebViewWindow*>(data);
                     self->window_ = nullptr;
                     self->view_ = nullptr;
                     auto keep = self->shared_from_this();
                     self->host_->closed();
                   })),
                   this);
}

// Only the top frame's navigations reach the navigation handler; a frame's loads as it is.
gboolean GtkWebViewWindow::decide_navigation(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  // A null URI is treated as a frame's navigation, and take() consumes at most one matching
  // announcement.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool top_frame = uri && top_frame_navigations_.take(uri);
  // Only top-frame navigations are put to on_navigation_; a false answer blocks them, and an
  // unparsable target goes on.
  if (top_frame && on_navigation_) {
    auto target = url::Url::parse(uri);
    if (target && !on_navigation_(*target)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  // Allowed top-frame navigations and all frame navigations end here; this returns FALSE for
  // default handling unless a local page is showing.
  return leave_embedded_page_after_its_frame(decision);
}

// Once WebKitGTK starts a navigation, the page it leaves paints no more. An embedded page that
// moves on at once (the launch page) would never show its images, so the navigation waits until
// the page has put two more frames on screen. Its resources come from memory: this takes
// moments.
gboolean GtkWebViewWindow::leave_embedded_page_after_its_frame(WebKitPolicyDecision* decision) {
  // Cleared at once, so only the first navigation away waits; later ones proceed until another
  // local page commits.
  if (!showing_embedded_page_)
    return FALSE;
  showing_embedded_page_ = false;
  static constexpr char wait_for_frames[] =
      "await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));";
  // Two nested requestAnimationFrame callbacks resolve after two more frames. The decision is
  // referenced for the async call; the callback discards any result or error, then uses and
  // releases it, so a failed script still lets the navigation go.
  webkit_web_view_call_async_javascript_function(
      view_, wait_for_frames, -1, nullptr, bridge_world, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        auto* pending = WEBKIT_POLICY_DECISION(data);
        if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, nullptr)) {
          g_object_unref(value);
        }
        webkit_policy_decision_use(pending);
        g_object_unref(pending);
      },
      g_object_ref(decision));
  // TRUE tells WebKit the decision will be made later, in the callback above.
  return TRUE;
}

void GtkWebViewWindow::set_menu(const app::Menu& menu) {
  FW_LOOP_THREAD_ONLY();
  // After destroy there is no window to carry a menu.
  if (!window_)
    return;
  // The new bar is built before the old one is destroyed, then packed at the start of the box,
  // above the view.
  GtkWidget* menu_bar = build_menu_bar(*this, *host_, context_.package_info, menu);
  if (menu_bar_)
    gtk_widget_destroy(menu_bar_);
  menu_bar_ = menu_bar;
  gtk_box_pack_start(GTK_BOX(box_), menu_bar_, FALSE, FALSE, 0);
  gtk_widget_show_all(menu_bar_);
}

Result<url::Url> GtkWebViewWindow::current_url_on_loop() const {
  const char* uri = webkit_web_view_get_uri(view_);
  // The view has no URI before its first load begins.
  if (!uri)
    return fail("the web view has no address yet");
  return url::Url::parse(uri);
}

void GtkWebViewWindow::evaluate_script_on_loop(const std::string& script) {
  // The length is passed explicitly, and with no callback the result and any error are discarded.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

Result<void> GtkWebViewWindow::unminimize_on_loop() {
  gtk_window_deiconify(gtk_window());
  return success();
}

Result<void> GtkWebViewWindow::show_on_loop() {
  gtk_widget_show(window_);
  return success();
}

Result<void> GtkWebViewWindow::set_focus_on_loop() {
  // A timestamp from the X server keeps window managers from treating this as focus stealing.
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  // Uses the X server's time on X11; otherwise, or before the window is realized and has no
  // GdkWindow, falls back to GDK_CURRENT_TIME.
  guint32 time = gdk_window && GDK_IS_X11_WINDOW(gdk_window) ? gdk_x11_get_server_time(gdk_window)
                                                             : GDK_CURRENT_TIME;
  gtk_window_present_with_time(gtk_window(), time);
  return success();
}

Result<void> GtkWebViewWindow::minimize_on_loop() {
  gtk_window_iconify(gtk_window());
  return success();
}

Result<void> GtkWebViewWindow::close_on_loop() {
  // Closes as the window manager's close would; once the window is destroyed, the destroy handler
  // reports it to the host.
  gtk_window_close(gtk_window());
  return success();
}

}  // namespace fw::gtk
