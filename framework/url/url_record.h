#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/url/host.h"
#include "framework/url/url.h"

namespace fw::url {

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

// Writes a record out as a Url: the URL serializer, and the offsets of each component in it.
class UrlBuilder {
 public:
  // At least the length of the serialization; offsets are 32-bit, so the parser refuses
  // records whose bound does not fit.
  static std::size_t serialized_size_bound(const UrlRecord& record);
  static Url build(const UrlRecord& record);
};

}  // namespace fw::url
