/*
 * Turns a resolved access table into the AccessPolicy function that the bridge calls before any
 * handler. The table is moved into one shared const copy that the lambda captures, so every copy
 * of the policy uses the same table for as long as any copy exists.
 */
#include "framework/ipc/access.h"

#include <memory>

#include "framework/acl/decide.h"

namespace fw::ipc {

AccessPolicy access_policy(acl::ResolvedTable table) {
  auto shared = std::make_shared<const acl::ResolvedTable>(std::move(table));
  return [shared](std::string_view command, std::string_view window_label, const PageOrigin& page) {
    // A page that is neither local nor has an address is refused without consulting the table.
    if (!page.local && !page.url) return std::optional<std::vector<acl::ResolvedEntry>>();
    // local wins over a present url.
    const acl::Page caller = page.local ? acl::Page::local() : acl::Page::remote(*page.url);
    return acl::decide(*shared, command, window_label, caller);
  };
}

}  // namespace fw::ipc
