/*
 * Checks the compiled-in permission data end to end: the size of each catalogue table, the
 * application table's four permissions, the shape of the resolved table, and a parametrised list
 * of access decisions made by decide for launch pages and console pages. The authority is built
 * once in a function-local static and shared by every test.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "config/endpoints.h"
#include "config/permissions/authority.h"
#include "framework/acl/decide.h"
#include "framework/url/url.h"

namespace tolvan {
namespace {

using fw::acl::PageContext;

// Built on the first call. If build_authority throws, the first test that calls this fails.
const fw::acl::Authority& authority() {
  static const fw::acl::Authority built = build_authority();
  return built;
}

std::string console(std::string_view path) {
  return std::string(console_origin) + std::string(path);
}

// Allowed and denied names go into one set, so an allow/deny pair counts once. The "__app__" table
// has 4 permissions but only 2 commands.
std::set<std::string> commands_of(const fw::acl::PermissionTable& table) {
  std::set<std::string> commands;
  for (const auto& p : table.permissions) {
    commands.insert(p.allowed_commands.begin(), p.allowed_commands.end());
    commands.insert(p.denied_commands.begin(), p.denied_commands.end());
  }
  return commands;
}

// Each row gives the permission count, the number of distinct commands and the default-set size.
// nullopt means the table must have no default set.
TEST(Catalogue, HoldsFourteenTablesWithTheirCounts) {
  struct Counts {
    std::size_t permissions, commands;
    std::optional<std::size_t> default_set;
  };
  const std::map<std::string, Counts> expected = {
      {"__app__", {4, 2, std::nullopt}},
      {"core", {0, 0, 9}},
      {"core:app", {30, 15, 8}},
      {"core:event", {8, 4, 4}},
      {"core:image", {10, 5, 5}},
      {"core:menu", {44, 22, 22}},
      {"core:path", {16, 8, 8}},
      {"core:resources", {2, 1, 1}},
      {"core:tray", {24, 12, 12}},
      {"core:webview", {36, 18, 4}},
      {"core:window", {156, 78, 28}},
      {"deep-link", {8, 4, 1}},
      {"dialog", {10, 3, 3}},
      {"opener", {7, 3, 3}},
  };
  const auto& catalogue = authority().catalogue;
  // Fourteen tables: "core" and its nine "core:" module tables, the deep-link, dialog and opener
  // tables, and "__app__".
  ASSERT_EQ(catalogue.size(), 14u);
  std::size_t permissions = 0;
  for (const auto& [key, table] : catalogue) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(expected.contains(key));
    const Counts& want = expected.at(key);
    EXPECT_EQ(table.permissions.size(), want.permissions);
    EXPECT_EQ(commands_of(table).size(), want.commands);
    ASSERT_EQ(table.default_set.has_value(), want.default_set.has_value());
    if (table.default_set) {
      EXPECT_EQ(table.default_set->members.size(), *want.default_set);
      EXPECT_EQ(table.default_set->description, "");
    }
    EXPECT_TRUE(table.sets.empty());
    permissions += table.permissions.size();
  }
  // 355 is the sum of the permission column: 4+0+30+8+10+44+16+2+24+36+156+8+10+7.
  EXPECT_EQ(permissions, 355u);
}

// Each application permission names exactly one command, on either the allow or the deny side, and
// carries no scope.
TEST(Catalogue, AppTableAllowsAndDeniesEachCommand) {
  const auto& table = authority().catalogue.at("__app__");
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      {"allow-clipboard-read", {"clipboard_read", ""}},
      {"allow-clipboard-write", {"clipboard_write", ""}},
      {"deny-clipboard-read", {"", "clipboard_read"}},
      {"deny-clipboard-write", {"", "clipboard_write"}},
  };
  for (const auto& [id, commands] : expected) {
    SCOPED_TRACE(id);
    const auto* p = table.permission(id);
    ASSERT_NE(p, nullptr);
    // An empty list maps to "", so a permission with no denied command compares equal to the
    // expected "".
    const auto as_text = [](const std::vector<std::string>& v) {
      return v.empty() ? std::string() : v.at(0);
    };
    EXPECT_EQ(as_text(p->allowed_commands), commands.first);
    EXPECT_EQ(as_text(p->denied_commands), commands.second);
    EXPECT_LE(p->allowed_commands.size() + p->denied_commands.size(), 1u);
    EXPECT_FALSE(p->allowed_scope || p->denied_scope);
  }
}

// No capability uses a deny permission or a scope. Each of the 94 granted commands has a single
// entry for window "main".
TEST(ResolvedTable, HoldsExactlyTheGrantedCommands) {
  const auto& resolved = authority().resolved;
  EXPECT_TRUE(resolved.has_app_table);
  EXPECT_TRUE(resolved.denied.empty());
  EXPECT_TRUE(resolved.command_scopes.empty());
  EXPECT_TRUE(resolved.global_scopes.empty());
  // 94 is the 92 local commands (the sum of expected below) plus clipboard_read and
  // clipboard_write.
  ASSERT_EQ(resolved.allowed.size(), 94u);

  std::map<std::string, int> local_by_module;
  for (const auto& [key, entries] : resolved.allowed) {
    SCOPED_TRACE(key);
    ASSERT_EQ(entries.size(), 1u);
    const auto& entry = entries[0];
    EXPECT_EQ(entry.windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(entry.webviews.empty());
    EXPECT_FALSE(entry.scope);
    if (key == "clipboard_read" || key == "clipboard_write") {
      EXPECT_EQ(entry.page.kind, PageContext::Kind::Remote);
      EXPECT_EQ(entry.page.pattern_text, console("/session/*"));
      EXPECT_NE(entry.page.pattern, nullptr);
      continue;
    }
    EXPECT_EQ(entry.page.kind, PageContext::Kind::Local);
    // The module is the text before the first '.', so "window.inner_size" counts under "window". A
    // key with no '.' would count under the whole key.
    ++local_by_module[key.substr(0, key.find('.'))];
  }
  // Each count equals the default-set size of the matching "core:" table in the catalogue test,
  // for example core:window has 28.
  const std::map<std::string, int> expected = {
      {"app", 8},       {"event", 4}, {"image", 5},   {"menu", 22},   {"path", 8},
      {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 28},
  };
  EXPECT_EQ(local_by_module, expected);
  // The event commands are named explicitly, since a launch page that cannot subscribe or emit
  // cannot talk to the native side.
  for (const char* key : {"event.listen", "event.unlisten", "event.emit", "event.emit_to"}) {
    EXPECT_TRUE(resolved.allowed.contains(key)) << key;
  }
}

struct DecisionCase {
  const char* what;
  std::string command;
  std::string window;
  std::optional<std::string> page;  // nothing: the local launch page
  bool allowed;
};

class Decision : public testing::TestWithParam<DecisionCase> {};

// Page::remote keeps a pointer to url, which stays alive in this scope until decide returns.
TEST_P(Decision, IsMadeByTheResolvedTable) {
  const DecisionCase& c = GetParam();
  std::optional<fw::url::Url> url;
  if (c.page) {
    auto parsed = fw::url::Url::parse(*c.page);
    ASSERT_TRUE(parsed) << *c.page;
    url = *parsed;
  }
  const auto page = url ? fw::acl::Page::remote(*url) : fw::acl::Page::local();
  const auto matched = fw::acl::decide(authority().resolved, c.command, c.window, page);
  EXPECT_EQ(matched.has_value(), c.allowed);
  if (matched) {
    // Each granted command has one resolved entry, so a granted call matches exactly one entry.
    EXPECT_EQ(matched->size(), 1u);
  }
}

// Builds an https URL on service_domain, with an optional host prefix, for hosts that differ from
// the console host.
std::string service(std::string_view host_prefix, std::string_view path) {
  return "https://" + std::string(host_prefix) + std::string(service_domain) + std::string(path);
}

// Session pages need the path to start with "/session/", so "/session" and "/session?x=1" are
// refused. The explicit default port 443 still matches, while http and port 8443 do not. Launch
// pages get core commands only, and session pages get the clipboard only. Deep-link, dialog,
// opener and window.minimize are granted to neither page kind. Window labels, paths and command
// names are compared case-sensitively.
INSTANTIATE_TEST_SUITE_P(
    ConsoleAndLaunchPages, Decision,
    testing::Values(
        DecisionCase{"session root reads", "clipboard_read", "main", console("/session/"), true},
        DecisionCase{"session root writes", "clipboard_write", "main", console("/session/"), true},
        DecisionCase{"deeper path with query and fragment", "clipboard_read", "main",
                     console("/session/a1/b2/?tab=files&x=1#pane"), true},
        DecisionCase{"deeper path writes", "clipboard_write", "main", console("/session/42"), true},
        DecisionCase{"explicit default port", "clipboard_read", "main",
                     "https://" + std::string(console_host) + ":443/session/x", true},
        DecisionCase{"no trailing slash", "clipboard_read", "main", console("/session"), false},
        DecisionCase{"no trailing slash, with query", "clipboard_write", "main",
                     console("/session?x=1"), false},
        DecisionCase{"console root", "clipboard_read", "main", console("/"), false},
        DecisionCase{"other path", "clipboard_read", "main", console("/sessions/1"), false},
        DecisionCase{"other path under it", "clipboard_write", "main", console("/app/session/1"),
                     false},
        DecisionCase{"path in other case", "clipboard_read", "main", console("/Session/"), false},
        DecisionCase{"launch page reads", "clipboard_read", "main", std::nullopt, false},
        DecisionCase{"launch page writes", "clipboard_write", "main", std::nullopt, false},
        DecisionCase{"session page subscribes to an event", "event.listen", "main",
                     console("/session/"), false},
        DecisionCase{"session page asks for a window size", "window.inner_size", "main",
                     console("/session/1"), false},
        DecisionCase{"launch page subscribes to an event", "event.listen", "main", std::nullopt,
                     true},
        DecisionCase{"launch page emits", "event.emit_to", "main", std::nullopt, true},
        DecisionCase{"launch page reads the window size", "window.inner_size", "main", std::nullopt,
                     true},
        DecisionCase{"launch page may not minimise", "window.minimize", "main", std::nullopt,
                     false},
        DecisionCase{"launch page, deep link", "deep-link.get_current", "main", std::nullopt,
                     false},
        DecisionCase{"session page, deep link", "deep-link.get_current", "main",
                     console("/session/"), false},
        DecisionCase{"launch page, dialog", "dialog.message", "main", std::nullopt, false},
        DecisionCase{"session page, dialog", "dialog.message", "main", console("/session/"), false},
        DecisionCase{"launch page, opener", "opener.open_url", "main", std::nullopt, false},
        DecisionCase{"session page, opener", "opener.open_url", "main", console("/session/"),
                     false},
        DecisionCase{"other window, session page", "clipboard_read", "other", console("/session/"),
                     false},
        DecisionCase{"other window, launch page", "event.listen", "main-2", std::nullopt, false},
        DecisionCase{"window label in other case", "clipboard_read", "Main", console("/session/"),
                     false},
        DecisionCase{"apex of the service domain", "clipboard_read", "main",
                     service("", "/session/"), false},
        DecisionCase{"other host of the service domain", "clipboard_read", "main",
                     service("www.", "/session/"), false},
        DecisionCase{"host below the console host", "clipboard_write", "main",
                     "https://x." + std::string(console_host) + "/session/", false},
        DecisionCase{"console host as a label of another host", "clipboard_read", "main",
                     "https://" + std::string(console_host) + ".example.test/session/", false},
        DecisionCase{"plain HTTP", "clipboard_read", "main",
                     "http://" + std::string(console_host) + "/session/", false},
        DecisionCase{"other port", "clipboard_read", "main",
                     "https://" + std::string(console_host) + ":8443/session/", false},
        DecisionCase{"command name in other case", "Clipboard_read", "main", console("/session/"),
                     false},
        DecisionCase{"unknown command", "clipboard_clear", "main", console("/session/"), false}),
    [](const testing::TestParamInfo<DecisionCase>& info) {
      // Test names may contain only letters, digits and underscores, so every other character
      // becomes '_'. For example, "no trailing slash, with query" becomes
      // "no_trailing_slash__with_query".
      std::string name;
      for (const char* p = info.param.what; *p; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

}  // namespace
}  // namespace tolvan
