#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/acl/resolved_entry.h"

namespace fw::acl {

// The key of the application's own permission table, whose commands are keyed by bare name.
inline constexpr std::string_view app_table_key = "__app__";
// The framework's core table; its default set gathers the core module tables' default sets.
inline constexpr std::string_view core_table_key = "core";
// Core module tables are keyed "core:<module>".
inline constexpr std::string_view core_module_prefix = "core:";
inline constexpr std::string_view default_set_identifier = "default";

// The key the bridge looks a command up by: the bare name for the application's own table,
// "<module>.<command>" for the others, the module being the table key without "core:".
std::string command_key(std::string_view table_key, std::string_view command);

// A permission or set of the table with key `table`.
struct MemberRef {
  std::string table;
  std::string identifier;
  friend bool operator==(const MemberRef&, const MemberRef&) = default;
  friend auto operator<=>(const MemberRef&, const MemberRef&) = default;
};

// JSON values a permission hands to its commands (or, without commands, to its whole table).
using ScopeList = std::optional<std::vector<nlohmann::json>>;

struct Permission {
  std::string identifier;  // kebab case, unique within its table
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  ScopeList allowed_scope;
  ScopeList denied_scope;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<MemberRef> members;
};

struct PermissionTable {
  std::string key;
  std::optional<PermissionSet> default_set;
  std::vector<Permission> permissions;
  std::vector<PermissionSet> sets;

  const Permission* permission(std::string_view identifier) const;
  // The default set answers to "default".
  const PermissionSet* set(std::string_view identifier) const;
};

// Every permission table, by key.
using Catalogue = std::map<std::string, PermissionTable, std::less<>>;

// Which pages, in which windows, get which permissions.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;      // glob patterns of window labels
  std::vector<std::string> webviews;     // glob patterns of web-view labels
  bool local = true;                     // covers the framework's local pages
  std::vector<std::string> remote_urls;  // URL patterns of the remote pages it covers
  std::vector<MemberRef> permissions;    // permissions or sets
};

struct ScopeValues {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// Capabilities applied to a catalogue: what the bridge consults on every call.
struct ResolvedTable {
  using Entries = std::map<std::string, std::vector<ResolvedEntry>, std::less<>>;
  Entries allowed;  // by command key
  Entries denied;
  std::map<std::size_t, ScopeValues> command_scopes;              // by ResolvedEntry::scope
  std::map<std::string, ScopeValues, std::less<>> global_scopes;  // by table key
  bool has_app_table = false;  // the program's own commands go through the same check
};

// The permission data an application is built with.
struct Authority {
  Catalogue catalogue;
  ResolvedTable resolved;
};

}  // namespace fw::acl
