#pragma once

#include <gtk/gtk.h>

#include "framework/app/backend.h"
#include "framework/app/config.h"
#include "framework/app/menu.h"
#include "framework/gtk/webview_window.h"

namespace fw::gtk {

// Builds the GTK menu bar of `menu` for one window. Custom items and Quit report to the window's
// host; the other standard items act on the window and its web view.
GtkWidget* build_menu_bar(GtkWebViewWindow& window, app::WindowHost& host,
                          const app::PackageInfo& package, const app::Menu& menu);

}  // namespace fw::gtk
