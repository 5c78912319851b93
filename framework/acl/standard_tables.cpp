/*
 * Builds the permission tables the framework ships with. Most come from command_table, which pairs
 * an allow- and a deny- permission per command through the small helpers below. core_tables makes
 * one such table per kModules entry, plus a core table whose default set points at each module's
 * default set. The dialog and opener tables add hand-made permissions and then set their own
 * default set.
 */
#include "framework/acl/standard_tables.h"

#include <algorithm>

namespace fw::acl {
namespace {

// Example: "set_title" becomes "set-title", and allow() turns it into "allow-set-title".
std::string kebab(std::string_view command) {
  std::string out(command);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

std::string allow(std::string_view command) {
  return "allow-" + kebab(command);
}

// Each permission names exactly one command and carries no scope; allowing puts it in
// allowed_commands, denying in denied_commands.
Permission allowing(std::string identifier, std::string_view command) {
  return {std::move(identifier), {std::string(command)}, {}, std::nullopt, std::nullopt};
}
Permission denying(std::string identifier, std::string_view command) {
  return {std::move(identifier), {}, {std::string(command)}, std::nullopt, std::nullopt};
}

// Members refer to permissions of table `key` by identifier; nothing here checks that they exist.
PermissionSet default_set_of(const std::string& key, std::initializer_list<std::string> ids) {
  PermissionSet set{std::string(default_set_identifier), "", {}};
  for (const std::string& id : ids)
    set.members.push_back({key, id});
  return set;
}

// Every command of a module gets an allow/deny pair; only those in defaults also enter the
// module's default set.
struct Module {
  std::string_view name;
  std::vector<std::string_view> defaults;  // granted by the module's default set
  std::vector<std::string_view> others;
};

// The default sets hold what reads state or is harmless; what changes windows, menus or the
// application is left for capabilities to grant one by one.
const Module kModules[] = {
    {"app",
     {"version", "name", "framework_version", "identifier", "bundle_type", "default_window_icon",
      "register_listener", "remove_listener"},
     {"show", "hide", "set_theme", "set_dock_visibility", "data_store_identifiers",
      "remove_data_store", "exit"}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}, {}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}, {}},
    {"menu",
     {"new",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "popup",
      "create_default",
      "set_as_app_menu",
      "set_as_window_menu",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "set_accelerator",
      "set_as_window_list_menu",
      "set_as_help_menu",
      "is_checked",
      "set_checked",
      "set_icon"},
     {}},
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"},
     {}},
    {"resources", {"close"}, {}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_menu_on_left_click", "rect"},
     {}},
    {"webview",
     {"get_all", "position", "size", "print"},
     {"create", "create_window", "close", "set_size", "set_position", "set_focus", "set_zoom",
      "hide", "show", "set_background_color", "clear_browsing_data", "reparent", "toggle_devtools",
      "set_auto_resize"}},
    {"window",
     {"get_all",
      "scale_factor",
      "inner_position",
      "outer_position",
      "inner_size",
      "outer_size",
      "is_fullscreen",
      "is_minimized",
      "is_maximized",
      "is_focused",
      "is_decorated",
      "is_resizable",
      "is_maximizable",
      "is_minimizable",
      "is_closable",
      "is_visible",
      "is_enabled",
      "is_always_on_top",
      "is_content_protected",
      "is_on_all_workspaces",
      "title",
      "current_monitor",
      "primary_monitor",
      "monitor_from_point",
      "available_monitors",
      "cursor_position",
      "theme",
      "toggle_maximize_on_title_bar"},
     {"create",
      "center",
      "request_user_attention",
      "set_enabled",
      "set_resizable",
      "set_maximizable",
      "set_minimizable",
      "set_closable",
      "set_title",
      "maximize",
      "unmaximize",
      "toggle_maximize",
      "minimize",
      "unminimize",
      "show",
      "hide",
      "close",
      "destroy",
      "set_decorations",
      "set_shadow",
      "set_effects",
      "set_always_on_top",
      "set_always_on_bottom",
      "set_content_protected",
      "set_size",
      "set_min_size",
      "set_max_size",
      "set_size_constraints",
      "set_position",
      "set_fullscreen",
      "set_simple_fullscreen",
      "set_focus",
      "set_focusable",
      "set_skip_taskbar",
      "set_cursor_grab",
      "set_cursor_visible",
      "set_cursor_icon",
      "set_cursor_position",
      "set_ignore_cursor_events",
      "start_dragging",
      "start_resize_dragging",
      "set_progress_bar",
      "set_badge_count",
      "set_badge_label",
      "set_overlay_icon",
      "set_icon",
      "set_visible_on_all_workspaces",
      "set_title_bar_style",
      "set_theme",
      "set_background_color"}},
};

}  // namespace

PermissionTable command_table(
    std::string key, const std::vector<std::string_view>& commands,
    const std::optional<std::vector<std::string_view>>& default_commands) {
  PermissionTable table;
  table.key = std::move(key);
  // Each command adds two permissions, allow first and then deny, so n commands give 2n
  // permissions.
  for (std::string_view command : commands) {
    table.permissions.push_back(allowing(allow(command), command));
    table.permissions.push_back(denying("deny-" + kebab(command), command));
  }
  // Without default_commands the table has no default set; an empty list still yields one, with no
  // members. The listed commands are not checked against `commands`.
  if (default_commands) {
    table.default_set = PermissionSet{std::string(default_set_identifier), "", {}};
    for (std::string_view command : *default_commands) {
      table.default_set->members.push_back({table.key, allow(command)});
    }
  }
  return table;
}

std::vector<PermissionTable> core_tables() {
  std::vector<PermissionTable> tables;
  PermissionTable core;
  core.key = std::string(core_table_key);
  core.default_set = PermissionSet{std::string(default_set_identifier), "", {}};
  // kModules order fixes both the table order and the order of core's default members: nine
  // modules give nine members, each naming "default" in "core:<module>".
  for (const Module& module : kModules) {
    std::string key = std::string(core_module_prefix) + std::string(module.name);
    core.default_set->members.push_back({key, std::string(default_set_identifier)});
    // All commands are the defaults followed by the others, so each default has an allow-
    // permission for the default set to refer to.
    std::vector<std::string_view> commands = module.defaults;
    commands.insert(commands.end(), module.others.begin(), module.others.end());
    tables.push_back(command_table(std::move(key), commands, module.defaults));
  }
  // Core is moved in at the front only after the loop has filled its default set; `core` must not
  // be used after this.
  tables.insert(tables.begin(), std::move(core));
  return tables;
}

PermissionTable deep_link_table() {
  // "deep-link" has no "core:" prefix, so its keys read "deep-link.get_current" and so on; only
  // get_current is granted by default.
  return command_table("deep-link", {"get_current", "register", "unregister", "is_registered"},
                       std::vector<std::string_view>{"get_current"});
}

PermissionTable dialog_table() {
  PermissionTable table = command_table("dialog", {"message", "open", "save"}, std::nullopt);
  // Question and confirmation dialogs are message dialogs with other buttons.
  for (std::string_view kind : {"ask", "confirm"}) {
    // Both kinds name the "message" command, so allow-ask, allow-confirm and allow-message all
    // resolve to the single key "dialog.message"; they differ only in identifier.
    table.permissions.push_back(allowing("allow-" + std::string(kind), "message"));
    table.permissions.push_back(denying("deny-" + std::string(kind), "message"));
  }
  table.default_set = default_set_of(table.key, {"allow-ask", "allow-confirm", "allow-message"});
  return table;
}

PermissionTable opener_table() {
  PermissionTable table =
      command_table("opener", {"open_url", "open_path", "reveal_item_in_dir"}, std::nullopt);
  // The links a page may hand to the system's default handler.
  Permission urls{"allow-default-urls", {}, {}, std::vector<nlohmann::json>{}, std::nullopt};
  // allowed_scope was made engaged but empty so values can be pushed into it; each becomes a JSON
  // object holding one pattern under "url". Having no commands, this permission's values are
  // pooled by resolve into the opener table's global scope.
  for (std::string_view url : {"mailto:*", "tel:*", "http://*", "https://*"}) {
    urls.allowed_scope->push_back({{"url", url}});
  }
  table.permissions.push_back(std::move(urls));
  // open_path is left out of the default set.
  table.default_set = default_set_of(
      table.key, {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"});
  return table;
}

}  // namespace fw::acl
