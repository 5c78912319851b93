#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "framework/acl/model.h"

namespace fw::acl {

// A table with an "allow-<command>" and a "deny-<command>" permission per command (underscores
// written as hyphens), each naming exactly that command, and, when `default_commands` is given,
// a default set of the allow- permissions of those commands.
PermissionTable command_table(std::string key, const std::vector<std::string_view>& commands,
                              const std::optional<std::vector<std::string_view>>& default_commands);

// The framework's core table and its nine module tables: app, event, image, menu, path,
// resources, tray, webview, window.
std::vector<PermissionTable> core_tables();

// The tables of the facilities that come with the framework.
PermissionTable deep_link_table();
PermissionTable dialog_table();
PermissionTable opener_table();

}  // namespace fw::acl
