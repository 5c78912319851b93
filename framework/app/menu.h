#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fw::app {

// The standard items of the default menu; the back end gives each its platform behaviour.
enum class StandardItem {
  CloseWindow,
  Quit,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Minimize,
  Separator,
  About
};

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};

struct Submenu;
using MenuEntry = std::variant<MenuItem, StandardItem, Submenu>;

struct Submenu {
  std::string text;
  bool enabled = true;
  std::vector<MenuEntry> entries;
};

// A menu bar: its top-level submenus in order.
struct Menu {
  std::vector<Submenu> submenus;

  void append(Submenu submenu) { submenus.push_back(std::move(submenu)); }
};

// The framework's default application menu: File, Edit, Window, Help with their standard items.
Menu default_menu();

struct MenuEvent {
  std::string id;
};

}  // namespace fw::app
