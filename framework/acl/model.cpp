/*
 * Builds the bridge's lookup key for a table's command, and finds a table's permissions and sets
 * by identifier; each lookup is a linear scan that returns the first match or nullptr.
 */
#include "framework/acl/model.h"

namespace fw::acl {

std::string command_key(std::string_view table_key, std::string_view command) {
  if (table_key == app_table_key)
    return std::string(command);
  // Example: ("core:window", "set_title") gives "window.set_title", while "deep-link" has no such
  // prefix and stays whole.
  if (table_key.starts_with(core_module_prefix))
    table_key.remove_prefix(core_module_prefix.size());
  std::string key(table_key);
  key += '.';
  key += command;
  return key;
}

const Permission* PermissionTable::permission(std::string_view identifier) const {
  for (const Permission& p : permissions) {
    if (p.identifier == identifier)
      return &p;
  }
  return nullptr;
}

const PermissionSet* PermissionTable::set(std::string_view identifier) const {
  // The name "default" is answered only by default_set, never by an entry of sets.
  if (identifier == default_set_identifier)
    return default_set ? &*default_set : nullptr;
  for (const PermissionSet& s : sets) {
    if (s.identifier == identifier)
      return &s;
  }
  return nullptr;
}

}  // namespace fw::acl
