/*
 * Turns a catalogue and a list of capabilities into a resolved access table. Each capability in
 * turn has its label globs checked and its page contexts built, and its references are expanded
 * through Grants into concrete permissions. Their commands are gathered by command key with their
 * scope values and written out as one entry per command and page context. Per-command scopes get
 * numeric ids, while scopes of permissions naming no command are pooled per table. The first
 * failure aborts the whole resolve.
 */
#include "framework/acl/resolve.h"

#include <memory>
#include <set>

#include "framework/acl/glob.h"
#include "framework/urlpattern/constructor_string.h"

namespace fw::acl {
namespace {

// The permissions a capability reaches, sets expanded; each once.
class Grants {
 public:
  explicit Grants(const Catalogue& catalogue) : catalogue_(catalogue) {}

  // A ref is marked visited before it is looked up, so a reference reached twice, or two sets
  // naming each other, is expanded once and the recursion stops. A permission identifier is tried
  // before a set identifier, so a permission shadows a set of the same name.
  Result<void> add(const MemberRef& ref) {
    if (!visited_.insert(ref).second)
      return success();
    const auto table = catalogue_.find(ref.table);
    if (table == catalogue_.end()) {
      return fail("unknown permission table `" + ref.table + "` for `" + ref.identifier + "`");
    }
    if (const Permission* permission = table->second.permission(ref.identifier)) {
      permissions_.push_back({&table->second, permission});
      return success();
    }
    const PermissionSet* set = table->second.set(ref.identifier);
    if (!set) {
      return fail("unknown permission or set `" + ref.identifier + "` in table `" + ref.table +
                  "`");
    }
    for (const MemberRef& member : set->members)
      FW_CHECK(add(member));
    return success();
  }

  // Pointers into the catalogue, valid only while it is alive and unchanged.
  struct Granted {
    const PermissionTable* table;
    const Permission* permission;
  };
  const std::vector<Granted>& permissions() const { return permissions_; }

 private:
  const Catalogue& catalogue_;
  std::set<MemberRef> visited_;
  std::vector<Granted> permissions_;
};

void append(std::vector<nlohmann::json>& to, const ScopeList& from) {
  if (from)
    to.insert(to.end(), from->begin(), from->end());
}

Result<std::vector<PageContext>> page_contexts(const Capability& capability) {
  std::vector<PageContext> contexts;
  // The local context comes first, then remote patterns in listed order, and entries are written
  // in that order. A capability with local false and no remote URLs gets no contexts, hence no
  // entries.
  if (capability.local)
    contexts.push_back({PageContext::Kind::Local, "", nullptr});
  for (const std::string& text : capability.remote_urls) {
    auto pattern = parse_remote_pattern(text);
    if (!pattern) {
      return fail("capability `" + capability.identifier + "`: remote URL pattern `" + text +
                  "`: " + pattern.error());
    }
    contexts.push_back({PageContext::Kind::Remote, text,
                        std::make_shared<const urlpattern::UrlPattern>(std::move(*pattern))});
  }
  return contexts;
}

Result<void> check_globs(const Capability& capability) {
  for (const auto* list : {&capability.windows, &capability.webviews}) {
    for (const std::string& glob : *list) {
      auto checked = check_glob(glob);
      if (!checked)
        return fail("capability `" + capability.identifier + "`: " + checked.error());
    }
  }
  return success();
}

}  // namespace

Result<urlpattern::UrlPattern> parse_remote_pattern(std::string_view text) {
  FW_TRY(urlpattern::UrlPatternInit init, urlpattern::parse_constructor_string(text));
  if (!init.protocol)
    return fail("not an absolute URL pattern");
  if (!init.search || init.search->empty())
    init.search = "*";
  if (!init.hash || init.hash->empty())
    init.hash = "*";
  return urlpattern::UrlPattern::create(init);
}

Result<ResolvedTable> resolve(const Catalogue& catalogue,
                              const std::vector<Capability>& capabilities) {
  ResolvedTable table;
  table.has_app_table = catalogue.contains(app_table_key);
  for (const Capability& capability : capabilities) {
    FW_CHECK(check_globs(capability));
    FW_TRY(const std::vector<PageContext> contexts, page_contexts(capability));
    Grants grants(catalogue);
    for (const MemberRef& ref : capability.permissions) {
      auto added = grants.add(ref);
      if (!added)
        return fail("capability `" + capability.identifier + "`: " + added.error());
    }
    // Commands by key, with the scope values their permissions give them here.
    std::map<std::string, ScopeValues> allowed;
    std::set<std::string> denied;
    for (const auto& [owner, permission] : grants.permissions()) {
      for (const std::string& command : permission->allowed_commands) {
        // Permissions allowing the same command in this capability merge their values into one
        // ScopeValues; the visited set keeps a permission reached through two sets from adding
        // them twice.
        ScopeValues& scope = allowed[command_key(owner->key, command)];
        append(scope.allow, permission->allowed_scope);
        append(scope.deny, permission->denied_scope);
      }
      for (const std::string& command : permission->denied_commands) {
        denied.insert(command_key(owner->key, command));
      }
      const bool has_scope = permission->allowed_scope || permission->denied_scope;
      // A permission with a scope but no commands applies to its whole table, pooled across every
      // capability and page context; opener's allow-default-urls puts its four URL values into
      // global_scopes["opener"].
      if (permission->allowed_commands.empty() && permission->denied_commands.empty() &&
          has_scope) {
        ScopeValues& global = table.global_scopes[owner->key];
        append(global.allow, permission->allowed_scope);
        append(global.deny, permission->denied_scope);
      }
    }
    const auto entry_for = [&](const PageContext& context) {
      return ResolvedEntry{context, capability.windows, capability.webviews, std::nullopt};
    };
    for (auto& [key, scope] : allowed) {
      std::optional<std::size_t> scope_id;
      if (!scope.allow.empty() || !scope.deny.empty()) {
        // Ids are the map's current size, 0, 1, 2 and so on, since nothing is erased; a command
        // whose merged scope is empty gets no id.
        scope_id = table.command_scopes.size();
        table.command_scopes.emplace(*scope_id, std::move(scope));
      }
      for (const PageContext& context : contexts) {
        ResolvedEntry entry = entry_for(context);
        entry.scope = scope_id;
        table.allowed[key].push_back(std::move(entry));
      }
    }
    for (const std::string& key : denied) {
      for (const PageContext& context : contexts)
        table.denied[key].push_back(entry_for(context));
    }
  }
  return table;
}

}  // namespace fw::acl
