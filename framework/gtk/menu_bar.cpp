/*
 * An application menu becomes a GTK menu bar for one window: each top-level submenu becomes a bar
 * item, and Builder walks its entries recursively, sending each variant to custom, standard or
 * submenu. Every activation hook keeps its action in a heap std::function owned by the signal
 * connection. The actions hold pointers to the window, host and package, so these must outlive the
 * widgets built here.
 */
#include "framework/gtk/menu_bar.h"

#include <variant>

namespace fw::gtk {
namespace {

struct Builder {
  GtkWebViewWindow& window;
  app::WindowHost& host;
  const app::PackageInfo& package;

  template <class F>
  void on_activate(GtkWidget* item, F action) {
    // The action goes on the heap because the signal carries only a raw pointer; the destroy
    // notify below deletes it when the handler is disconnected or the item is finalized.
    auto* job = new std::function<void()>(std::move(action));
    g_signal_connect_data(
        item, "activate", G_CALLBACK((+[](GtkMenuItem*, gpointer data) {
          (*static_cast<std::function<void()>*>(data))();
        })),
        job, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        GConnectFlags(0));
  }

  void editing(GtkWidget* item, const char* command) {
    on_activate(item, [w = &window, command] {
      // The web view is checked at each activation; when the window has none at that moment, the
      // command does nothing.
      if (w->web_view())
        webkit_web_view_execute_editing_command(w->web_view(), command);
    });
  }

  GtkWidget* standard(app::StandardItem kind) {
    using K = app::StandardItem;
    if (kind == K::Separator)
      return gtk_separator_menu_item_new();
    static constexpr struct {
      K kind;
      const char* label;
    } labels[] = {{K::CloseWindow, "Close Window"},
                  {K::Quit, "Quit"},
                  {K::Cut, "Cut"},
                  {K::Copy, "Copy"},
                  {K::Paste, "Paste"},
                  {K::SelectAll, "Select All"},
                  {K::Minimize, "Minimize"},
                  {K::About, "About"}};
    std::string label;
    for (const auto& entry : labels) {
      if (entry.kind == kind)
        label = entry.label;
    }
    // About carries the package name: a package named Foo gives "About Foo".
    if (kind == K::About)
      label += " " + package.name;
    GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
    switch (kind) {
      case K::CloseWindow:
        // The results of close and minimize are dropped, so a failure here reports nothing.
        on_activate(item, [w = &window] { (void)w->close(); });
        break;
      case K::Quit:
        on_activate(item, [h = &host] { h->quit_requested(); });
        break;
      case K::Cut:
        editing(item, WEBKIT_EDITING_COMMAND_CUT);
        break;
      case K::Copy:
        editing(item, WEBKIT_EDITING_COMMAND_COPY);
        break;
      case K::Paste:
        editing(item, WEBKIT_EDITING_COMMAND_PASTE);
        break;
      case K::SelectAll:
        editing(item, WEBKIT_EDITING_COMMAND_SELECT_ALL);
        break;
      case K::Minimize:
        on_activate(item, [w = &window] { (void)w->minimize(); });
        break;
      case K::About:
        on_activate(item, [p = &package, w = &window] {
          const app::PackageInfo& package = *p;
          // The version is spelled major.minor.patch, so fields 1, 2 and 3 give "1.2.3".
          std::string version = std::to_string(package.version.major) + "." +
                                std::to_string(package.version.minor) + "." +
                                std::to_string(package.version.patch);
          // The property name and value pairs end with nullptr, since gtk_show_about_dialog reads
          // a NULL-terminated list.
          gtk_show_about_dialog(w->gtk_window(), "program-name", package.name.c_str(), "version",
                                version.c_str(), "comments", package.description.c_str(), nullptr);
        });
        break;
      case K::Separator:
        break;
    }
    return item;
  }

  GtkWidget* custom(const app::MenuItem& entry) {
    GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
    gtk_widget_set_sensitive(item, entry.enabled);
    // Only the item's id is copied into the action; the host decides what it means.
    on_activate(item, [h = &host, id = entry.id] { h->menu_item_activated(id); });
    return item;
  }

  GtkWidget* submenu(const app::Submenu& entry) {
    GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
    gtk_widget_set_sensitive(item, entry.enabled);
    GtkWidget* menu = gtk_menu_new();
    for (const auto& child : entry.entries) {
      // The entry's alternative picks the builder; a nested Submenu recurses, so menus nest as
      // deep as the data goes.
      GtkWidget* widget = std::visit(
          [this](const auto& value) -> GtkWidget* {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, app::MenuItem>)
              return custom(value);
            if constexpr (std::is_same_v<T, app::StandardItem>)
              return standard(value);
            if constexpr (std::is_same_v<T, app::Submenu>)
              return submenu(value);
          },
          child);
      // The menu shell takes the child's floating reference, so the menu owns each item.
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    return item;
  }
};

}  // namespace

GtkWidget* build_menu_bar(GtkWebViewWindow& window, app::WindowHost& host,
                          const app::PackageInfo& package, const app::Menu& menu) {
  Builder builder{window, host, package};
  // The bar is returned with its floating reference, for whichever container takes it.
  GtkWidget* bar = gtk_menu_bar_new();
  for (const auto& submenu : menu.submenus) {
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), builder.submenu(submenu));
  }
  return bar;
}

}  // namespace fw::gtk
