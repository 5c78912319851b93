/*
 * Decides whether a page call may run. Denied entries for the command are checked first, and any
 * one that matches refuses the call. Otherwise the allowed entries whose window or web-view globs
 * match the label and whose page context matches are collected, and an empty collection also
 * refuses. A local page matches only local contexts, and a remote page must pass the entry's
 * compiled URL pattern.
 */
#include "framework/acl/decide.h"

#include <algorithm>

#include "framework/acl/glob.h"
#include "framework/urlpattern/url_pattern.h"

namespace fw::acl {
namespace {

bool any_glob_matches(const std::vector<std::string>& globs, std::string_view label) {
  return std::any_of(globs.begin(), globs.end(),
                     [&](const std::string& glob) { return glob_matches(glob, label); });
}

bool page_matches(const PageContext& context, const Page& page) {
  if (page.kind == Page::Kind::Local)
    return context.kind == PageContext::Kind::Local;
  // A remote page without a URL, or an entry without a compiled pattern, never matches.
  return context.kind == PageContext::Kind::Remote && page.url && context.pattern &&
         context.pattern->test(*page.url);
}

bool entry_matches(const ResolvedEntry& entry, std::string_view label, const Page& page) {
  const bool window =
      any_glob_matches(entry.windows, label) || any_glob_matches(entry.webviews, label);
  return window && page_matches(entry.page, page);
}

}  // namespace

std::optional<std::vector<ResolvedEntry>> decide(const ResolvedTable& table,
                                                 std::string_view command_key,
                                                 std::string_view window_label, const Page& page) {
  // A matching deny refuses the call even when an allowed entry would match as well.
  if (const auto denied = table.denied.find(command_key); denied != table.denied.end()) {
    for (const ResolvedEntry& entry : denied->second) {
      if (entry_matches(entry, window_label, page))
        return std::nullopt;
    }
  }
  const auto allowed = table.allowed.find(command_key);
  // An unknown command key, such as "clipboard_clear", is refused.
  if (allowed == table.allowed.end())
    return std::nullopt;
  std::vector<ResolvedEntry> matched;
  for (const ResolvedEntry& entry : allowed->second) {
    if (entry_matches(entry, window_label, page))
      matched.push_back(entry);
  }
  if (matched.empty())
    return std::nullopt;
  return matched;
}

}  // namespace fw::acl
