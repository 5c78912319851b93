#pragma once

#include <gtk/gtk.h>

#include "framework/app/app_core.h"
#include "framework/app/menu.h"
#include "framework/gtk/webview_window.h"

namespace fw::gtk {

// Builds the GTK menu bar of `menu` for one window. Custom items report to the application's menu
// handler; standard items act on the window and its web view.
GtkWidget* build_menu_bar(app::AppCore& core, GtkWebViewWindow& window, const app::Menu& menu);

}  // namespace fw::gtk
