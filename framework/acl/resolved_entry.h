#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fw::urlpattern {
class UrlPattern;
}

namespace fw::acl {

// Which pages an access entry covers: the framework's local pages, or remote pages matching a
// URL pattern (kept as text beside its parsed form).
struct PageContext {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string pattern_text;
  std::shared_ptr<const urlpattern::UrlPattern> pattern;
};

// One entry of the resolved access table.
struct ResolvedEntry {
  PageContext page;
  std::vector<std::string> windows;   // glob patterns of window labels
  std::vector<std::string> webviews;  // glob patterns of web-view labels
  std::optional<std::size_t> scope;   // key into ResolvedTable::command_scopes
};

}  // namespace fw::acl
