/*
 * Builds the compiled-in permission authority. It puts every framework core table, the deep-link,
 * dialog and opener tables, and the application's own clipboard command table into one catalogue
 * keyed by table key. It then resolves two fixed capabilities against that catalogue. Local launch
 * pages in window "main" get the core default set, and remote console session pages in that window
 * get only the two clipboard allow permissions. A resolution error throws std::logic_error.
 */
#include "config/permissions/authority.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "framework/acl/resolve.h"
#include "framework/acl/standard_tables.h"

namespace tolvan {
namespace {

using fw::acl::app_table_key;
using fw::acl::Capability;
using fw::acl::MemberRef;

// The program's own page commands, each with an allow- and a deny- permission.
fw::acl::PermissionTable app_table() {
  // No default set is given, so the clipboard commands are granted only through the named allow
  // permissions listed in capabilities.
  return fw::acl::command_table(std::string(app_table_key), {"clipboard_read", "clipboard_write"},
                                std::nullopt);
}

std::vector<Capability> capabilities() {
  const std::string app(app_table_key);
  return {
      // The embedded launch page: the framework's core default set.
      {"launch-pages",
       {"main"},
       {},
       true,
       {},
       {{std::string(fw::acl::core_table_key), std::string(fw::acl::default_set_identifier)}}},
      // Console session pages: the clipboard and nothing else.
      {"console-clipboard",
       {"main"},
       {},
       false,
       {std::string(console_origin) + "/session/*"},
       {{app, "allow-clipboard-read"}, {app, "allow-clipboard-write"}}},
  };
}

}  // namespace

fw::acl::Authority build_authority() {
  fw::acl::Authority authority;
  auto& catalogue = authority.catalogue;
  for (fw::acl::PermissionTable& table : fw::acl::core_tables()) {
    catalogue.emplace(table.key, std::move(table));
  }
  // Iterating the initializer list by value copies each table, because its elements are const. The
  // copy is then moved into the catalogue.
  for (fw::acl::PermissionTable table : {fw::acl::deep_link_table(), fw::acl::dialog_table(),
                                         fw::acl::opener_table(), app_table()}) {
    catalogue.emplace(table.key, std::move(table));
  }
  // The full catalogue is passed so each capability's table and permission references can be
  // looked up. An unknown reference makes resolve return an error.
  auto resolved = fw::acl::resolve(catalogue, capabilities());
  if (!resolved)
    throw std::logic_error("permission data does not resolve: " + resolved.error());
  authority.resolved = std::move(resolved).value();
  return authority;
}

}  // namespace tolvan
