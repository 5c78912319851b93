#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/url/host.h"
#include "framework/url/url.h"

namespace fw::url {

// Offsets into a serialization are 32-bit, with one value kept for "absent".
constexpr std::size_t kMaxSerializedSize = 0xFFFFFFFE;

// The URL record the parser fills in, component by component.
struct UrlRecord {
  std::string scheme;
  bool special = false;
  std::string username;
  std::string password;
  std::optional<ParsedHost> host;
  std::optional<std::uint16_t> port;
  // A hierarchical path is kept serialized: each segment preceded by "/", so the empty list is
  // "" and the list of one empty segment is "/". An opaque path is its text.
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// Where each component sits in a serialization that is already written.
struct UrlLayout {
  std::uint32_t scheme_end = 0;
  std::uint32_t username_end = 0;
  std::uint32_t host_start = 0;
  std::uint32_t host_end = 0;
  std::uint32_t path_start = 0;
  std::optional<std::uint32_t> query_start;
  std::optional<std::uint32_t> fragment_start;
  std::optional<std::uint16_t> port;
  std::optional<HostKind> host_kind;
  bool opaque_path = false;
};

// Makes Urls: from a record through the URL serializer, or from a serialization and its layout.
class UrlBuilder {
 public:
  // Inline, so that a layout made on the spot goes straight into the Url.
  static Url assemble(std::string href, const UrlLayout& layout) {
    Url url;
    url.href_ = std::move(href);
    url.scheme_end_ = layout.scheme_end;
    url.username_end_ = layout.username_end;
    url.host_start_ = layout.host_start;
    url.host_end_ = layout.host_end;
    url.path_start_ = layout.path_start;
    url.query_start_ = layout.query_start.value_or(Url::kAbsent);
    url.fragment_start_ = layout.fragment_start.value_or(Url::kAbsent);
    url.port_ = layout.port;
    url.host_kind_ = layout.host_kind;
    url.opaque_path_ = layout.opaque_path;
    return url;
  }
  // At least the length of the serialization; the parser refuses records whose bound is
  // over kMaxSerializedSize.
  static std::size_t serialized_size_bound(const UrlRecord& record);
  static Url build(const UrlRecord& record);
};

}  // namespace fw::url
