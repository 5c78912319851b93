/*
 * Unit tests for the access-control layer: glob syntax and matching, command keys, the rules the
 * standard tables must keep, resolving capabilities against a small catalogue, and end-to-end
 * decisions. The resolve and decide tests share test_catalogue and the capability helper, which
 * always covers the window glob "main" and no web views.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/acl/decide.h"
#include "framework/acl/glob.h"
#include "framework/acl/resolve.h"
#include "framework/acl/standard_tables.h"

namespace fw::acl {
namespace {

struct GlobCase {
  std::string_view pattern;
  std::string_view label;
  bool matches;
};

TEST(Glob, MatchesWholeLabels) {
  // Of note: "**" acts as "*"; "?" takes "é", a two-byte code point, as one; a "]" right after "["
  // is a class member, so "[]]" matches "]"; ranges work on code points, as "[é-ê]" shows. In C++
  // source "\\*" is a backslash followed by a star.
  const GlobCase cases[] = {
      {"main", "main", true},   {"main", "main2", false}, {"main", "Main", false},
      {"main", "", false},      {"*", "", true},          {"*", "any-label", true},
      {"win-*", "win-1", true}, {"win-*", "win", false},  {"*-log", "a-b-log", true},
      {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false}, {"**", "x", true},
      {"?", "a", true},         {"?", "", false},         {"?", "ab", false},
      {"?", "é", true},         {"[ab]x", "bx", true},    {"[ab]x", "cx", false},
      {"[!ab]x", "bx", false},  {"[^ab]x", "cx", true},   {"[a-c]", "b", true},
      {"[a-c]", "d", false},    {"[]]", "]", true},       {"[é-ê]", "ê", true},
      {"\\*", "*", true},       {"\\*", "a", false},      {"\\?x", "?x", true},
  };
  for (const GlobCase& c : cases) {
    EXPECT_TRUE(check_glob(c.pattern)) << c.pattern;
    EXPECT_EQ(glob_matches(c.pattern, c.label), c.matches) << c.pattern << " / " << c.label;
  }
}

TEST(Glob, RejectsMalformedPatterns) {
  // Because a "]" right after "[" is a member, "[]" never closes; the last two patterns are byte
  // strings that are not UTF-8.
  for (std::string_view bad : {"[ab", "[", "[]", "main\\", "a[!", "\xe5\xe5", "m\xffin"}) {
    EXPECT_FALSE(check_glob(bad)) << bad;
    EXPECT_FALSE(glob_matches(bad, "main")) << bad;
  }
}

TEST(Glob, TextThatIsNotUtf8MatchesNothing) {
  // Two different broken sequences are not the same label.
  EXPECT_FALSE(glob_matches("\xe5\xe5", "\xe5\xe4"));
  // Even byte-identical labels fail once they are not UTF-8, and so does a one-byte label that is
  // not UTF-8 against "?".
  EXPECT_FALSE(glob_matches("\xe5\xe5", "\xe5\xe5"));
  EXPECT_FALSE(glob_matches("*", "ma\xffn"));
  EXPECT_FALSE(glob_matches("?", "\xc3"));
}

TEST(CommandKey, FollowsTheOwningTable) {
  EXPECT_EQ(command_key(app_table_key, "clipboard_read"), "clipboard_read");
  EXPECT_EQ(command_key("core:window", "set_title"), "window.set_title");
  EXPECT_EQ(command_key("deep-link", "get_current"), "deep-link.get_current");
}

TEST(StandardTables, PairAllowAndDenyPerCommandAndNameOnlyTheirOwnMembers) {
  std::vector<PermissionTable> tables = core_tables();
  tables.push_back(deep_link_table());
  tables.push_back(dialog_table());
  tables.push_back(opener_table());
  // Thirteen tables: core, its nine module tables, then deep-link, dialog and opener.
  ASSERT_EQ(tables.size(), 13u);
  EXPECT_EQ(tables[0].key, core_table_key);
  EXPECT_TRUE(tables[0].permissions.empty());
  ASSERT_TRUE(tables[0].default_set);
  EXPECT_EQ(tables[0].default_set->members.size(), 9u);
  for (const PermissionTable& table : tables) {
    SCOPED_TRACE(table.key);
    std::set<std::string> ids;
    for (const Permission& p : table.permissions) {
      EXPECT_TRUE(ids.insert(p.identifier).second) << "duplicate " << p.identifier;
      EXPECT_EQ(p.identifier.find('_'), std::string::npos) << p.identifier;
      // No permission names more than one command; allow-default-urls names none.
      EXPECT_LE(p.allowed_commands.size() + p.denied_commands.size(), 1u) << p.identifier;
    }
    if (!table.default_set)
      continue;
    // Core's default members must each be a module's default set; every other default member must
    // be a permission of its own table.
    for (const MemberRef& member : table.default_set->members) {
      if (table.key == core_table_key) {
        EXPECT_TRUE(member.table.starts_with(core_module_prefix));
        EXPECT_EQ(member.identifier, default_set_identifier);
      } else {
        EXPECT_EQ(member.table, table.key);
        EXPECT_NE(table.permission(member.identifier), nullptr) << member.identifier;
      }
    }
  }
  const PermissionTable dialog = dialog_table();
  EXPECT_EQ(dialog.permission("allow-ask")->allowed_commands, std::vector<std::string>{"message"});
  const PermissionTable opener = opener_table();
  const Permission* urls = opener.permission("allow-default-urls");
  ASSERT_NE(urls, nullptr);
  EXPECT_TRUE(urls->allowed_commands.empty());
  ASSERT_TRUE(urls->allowed_scope);
  EXPECT_EQ(urls->allowed_scope->size(), 4u);
}

// A small catalogue: the core tables, the opener, and an application table.
Catalogue test_catalogue() {
  Catalogue catalogue;
  std::vector<PermissionTable> tables = core_tables();
  tables.push_back(opener_table());
  // The application table holds ping and wipe, and its key makes their command keys bare names.
  tables.push_back(command_table(std::string(app_table_key), {"ping", "wipe"}, std::nullopt));
  PermissionTable& app = tables.back();
  // "everything" and "safe" name each other, a cycle Grants must expand once and leave; only
  // allow-ping is reached through them.
  app.sets.push_back({"everything", "", {{std::string(app_table_key), "safe"}}});
  app.sets.push_back(
      {"safe",
       "",
       {{std::string(app_table_key), "allow-ping"}, {std::string(app_table_key), "everything"}}});
  // Allows ping with allow scope "a" and deny scope "b".
  app.permissions.push_back({"allow-ping-hosts",
                             {"ping"},
                             {},
                             std::vector<nlohmann::json>{"a"},
                             std::vector<nlohmann::json>{"b"}});
  // The pair copies table.key into the key before the moved table fills the value, so the key is
  // not read from a moved-from object.
  for (PermissionTable& table : tables)
    catalogue.emplace(table.key, std::move(table));
  return catalogue;
}

Capability capability(std::string id, bool local, std::vector<std::string> remote,
                      std::vector<MemberRef> permissions) {
  return {std::move(id), {"main"}, {}, local, std::move(remote), std::move(permissions)};
}

const MemberRef kApp(std::string_view id) {
  return {std::string(app_table_key), std::string(id)};
}

TEST(Resolve, ExpandsSetsAcrossTablesOnce) {
  const auto table = resolve(test_catalogue(),
                             {capability("pages", true, {}, {{"core", "default"}, kApp("safe")})});
  ASSERT_TRUE(table) << table.error();
  EXPECT_TRUE(table->has_app_table);
  // 92 is the sum of the module default lists (8+4+5+22+8+1+12+4+28), and 1 is ping through
  // "safe"; wipe and window.set_title lie outside any default set. One capability with one local
  // context gives one entry per key.
  EXPECT_EQ(table->allowed.size(), 92u + 1u);  // the core default set and "ping"
  EXPECT_TRUE(table->allowed.contains("ping"));
  EXPECT_TRUE(table->allowed.contains("event.listen"));
  EXPECT_FALSE(table->allowed.contains("wipe"));
  EXPECT_FALSE(table->allowed.contains("window.set_title"));
  for (const auto& [key, entries] : table->allowed)
    EXPECT_EQ(entries.size(), 1u) << key;
}

TEST(Resolve, GivesOneEntryPerPageContext) {
  const auto table =
      resolve(test_catalogue(),
              {capability("both", true, {"https://a.example.com/*", "https://b.example.com/x/*"},
                          {kApp("allow-ping")})});
  ASSERT_TRUE(table) << table.error();
  const auto& entries = table->allowed.at("ping");
  // Local first, then each remote pattern in the order given.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].page.kind, PageContext::Kind::Local);
  EXPECT_EQ(entries[1].page.pattern_text, "https://a.example.com/*");
  EXPECT_EQ(entries[2].page.pattern_text, "https://b.example.com/x/*");
}

TEST(Resolve, KeepsScopes) {
  const auto table =
      resolve(test_catalogue(),
              {capability("scoped", true, {}, {kApp("allow-ping-hosts"), {"opener", "default"}})});
  ASSERT_TRUE(table) << table.error();
  const auto& entry = table->allowed.at("ping").at(0);
  ASSERT_TRUE(entry.scope);
  // ping's merged scope comes from allow-ping-hosts; the opener default puts four URLs into
  // opener's global scope, while open_url's own entry has no scope id.
  const ScopeValues& scope = table->command_scopes.at(*entry.scope);
  EXPECT_EQ(scope.allow, std::vector<nlohmann::json>{"a"});
  EXPECT_EQ(scope.deny, std::vector<nlohmann::json>{"b"});
  ASSERT_TRUE(table->global_scopes.contains("opener"));
  EXPECT_EQ(table->global_scopes.at("opener").allow.size(), 4u);
  EXPECT_FALSE(table->allowed.at("opener.open_url").at(0).scope);
}

TEST(Resolve, FailsOnWhatItCannotResolve) {
  struct Bad {
    Capability capability;
    std::string_view message_part;
  };
  Capability bad_glob = capability("g", true, {}, {kApp("allow-ping")});
  bad_glob.windows = {"main["};
  const Bad cases[] = {
      {capability("t", true, {}, {{"nowhere", "allow-x"}}), "unknown permission table"},
      {capability("p", true, {}, {kApp("allow-nothing")}), "unknown permission or set"},
      {capability("r", false, {"/relative/*"}, {kApp("allow-ping")}), "not an absolute"},
      {capability("u", false, {"https://h/:a/:a"}, {kApp("allow-ping")}), "remote URL pattern"},
      {bad_glob, "unclosed"},
  };
  for (const Bad& c : cases) {
    const auto table = resolve(test_catalogue(), {c.capability});
    ASSERT_FALSE(table) << c.capability.identifier;
    EXPECT_NE(table.error().find(c.message_part), std::string::npos) << table.error();
    EXPECT_NE(table.error().find("`" + c.capability.identifier + "`"), std::string::npos)
        << table.error();
  }
}

TEST(Decide, MatchesWindowAndPageAndLetsDenialWin) {
  // The pattern's search and hash are empty, so parse_remote_pattern widens both to "*" and the
  // app URL with "?q=1#f" still matches.
  Capability remote = capability("remote", false, {"https://h.example.com/app/*?#"},
                                 {kApp("allow-ping"), kApp("allow-wipe")});
  Capability by_webview = capability("webview", true, {}, {kApp("allow-wipe")});
  by_webview.windows.clear();
  by_webview.webviews = {"tool-*"};
  Capability denial =
      capability("deny", false, {"https://h.example.com/app/locked/*"}, {kApp("deny-wipe")});
  const auto table = resolve(test_catalogue(), {remote, by_webview, denial});
  ASSERT_TRUE(table) << table.error();

  const auto page = [](std::string_view text) { return *url::Url::parse(text); };
  const url::Url app = page("https://h.example.com/app/x?q=1#f");
  const url::Url locked = page("https://h.example.com/app/locked/1");
  const url::Url elsewhere = page("https://h.example.com/other");
  EXPECT_TRUE(decide(*table, "ping", "main", Page::remote(app)));
  EXPECT_TRUE(decide(*table, "wipe", "main", Page::remote(app)));
  // The denial capability covers /app/locked/, so its deny-wipe wins over remote's allow-wipe
  // there, while ping, which nothing denies, stays allowed.
  EXPECT_FALSE(decide(*table, "wipe", "main", Page::remote(locked)));
  EXPECT_TRUE(decide(*table, "ping", "main", Page::remote(locked)));
  EXPECT_FALSE(decide(*table, "ping", "main", Page::remote(elsewhere)));
  // The remote capability does not cover local pages, and its window glob "main" does not match
  // "other".
  EXPECT_FALSE(decide(*table, "ping", "main", Page::local()));
  EXPECT_FALSE(decide(*table, "ping", "other", Page::remote(app)));
  // by_webview has no window globs and matches by the web-view glob "tool-*", so "tool-1" is let
  // through on a local page and "main" is not.
  EXPECT_TRUE(decide(*table, "wipe", "tool-1", Page::local()));
  EXPECT_FALSE(decide(*table, "wipe", "main", Page::local()));
  EXPECT_FALSE(decide(*table, "unknown", "main", Page::remote(app)));
  // A remote page with no URL gets no access.
  EXPECT_FALSE(decide(*table, "ping", "main", Page{Page::Kind::Remote, nullptr}));
  const auto matched = decide(*table, "wipe", "main", Page::remote(app));
  ASSERT_TRUE(matched);
  // Only remote's entry allows wipe here: by_webview's glob misses "main" and the denial pattern
  // misses /app/x.
  ASSERT_EQ(matched->size(), 1u);
  EXPECT_EQ(matched->at(0).page.pattern_text, "https://h.example.com/app/*?#");
}

}  // namespace
}  // namespace fw::acl
