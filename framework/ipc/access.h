#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/acl/model.h"
#include "framework/acl/resolved_entry.h"
#include "framework/url/url.h"

namespace fw::ipc {

// Where a calling page comes from, as the engine reports it.
struct PageOrigin {
  bool local = false;             // one of the framework's embedded pages
  const url::Url* url = nullptr;  // the page's address
};

// The access decision the bridge runs before any handler: the matched allowed entries, or nothing
// when the call is not allowed.
using AccessPolicy = std::function<std::optional<std::vector<acl::ResolvedEntry>>(
    std::string_view command_key, std::string_view window_label, const PageOrigin& page)>;

// The decision of a resolved access table, which the policy keeps for the run.
AccessPolicy access_policy(acl::ResolvedTable table);

}  // namespace fw::ipc
