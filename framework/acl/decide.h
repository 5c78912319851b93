#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "framework/acl/model.h"
#include "framework/url/url.h"

namespace fw::acl {

// The page a call comes from: one of the framework's local pages, or a remote page at `url`.
struct Page {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  const url::Url* url = nullptr;

  static Page local() { return {Kind::Local, nullptr}; }
  static Page remote(const url::Url& url) { return {Kind::Remote, &url}; }
};

// The access decision for one page call: the allowed entries that match the calling window and
// page, or nothing when the call is not allowed (no matching allowed entry, or a matching denied
// one). A window holds one web view, which bears the window's label, so the label is matched
// against both the entry's window and web-view patterns. Compiles nothing; safe on any thread.
std::optional<std::vector<ResolvedEntry>> decide(const ResolvedTable& table,
                                                 std::string_view command_key,
                                                 std::string_view window_label, const Page& page);

}  // namespace fw::acl
