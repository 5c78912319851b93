/*
 * Builds the default menu bar from standard items only, so it has no item ids of the program's;
 * every submenu is enabled.
 */
#include "framework/app/menu.h"

namespace fw::app {

Menu default_menu() {
  Menu menu;
  menu.append({"File", true, {StandardItem::CloseWindow, StandardItem::Quit}});
  menu.append({"Edit",
               true,
               {StandardItem::Cut, StandardItem::Copy, StandardItem::Paste, StandardItem::Separator,
                StandardItem::SelectAll}});
  menu.append({"Window", true, {StandardItem::Minimize}});
  menu.append({"Help", true, {StandardItem::About}});
  return menu;
}

}  // namespace fw::app
