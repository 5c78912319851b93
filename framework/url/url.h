#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/base/result.h"

namespace fw::url {

enum class HostKind { Domain, Ipv4, Ipv6, Opaque, Empty };

// A parsed URL as the WHATWG URL Standard defines it. Immutable once parsed; components are
// views into the one serialization, so a Url is cheap to copy and compare.
class Url {
 public:
  // Parses `input` against an optional base. Bad input gives an error, never an exception.
  static Result<Url> parse(std::string_view input, const Url* base = nullptr);

  // The whole serialization.
  std::string_view href() const;
  // Without the trailing ":".
  std::string_view scheme() const;
  bool is_special() const;
  std::string_view username() const;
  std::string_view password() const;

  bool has_host() const;
  std::optional<HostKind> host_kind() const;
  // The serialized host (no port); empty when there is no host.
  std::string_view hostname() const;
  // The serialized host followed by ":" and the port when one is explicit.
  std::string host() const;

  std::optional<std::uint16_t> port() const;
  // The explicit port, else the scheme's default port, else nothing.
  std::optional<std::uint16_t> port_or_default() const;

  bool has_opaque_path() const;
  // The serialized path ("pathname").
  std::string_view path() const;
  // Without the leading "?" / "#"; nothing when absent (an empty one is present).
  std::optional<std::string_view> query() const;
  std::optional<std::string_view> fragment() const;
  // "?query" or "" and "#fragment" or "", as the URL API's search and hash give them.
  std::string search() const;
  std::string hash() const;

  // The serialization of the origin: "https://host:port", or "null" for an opaque origin.
  std::string origin() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

 private:
  // Representation is the implementation's.
  friend class UrlBuilder;
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFF;
  std::uint32_t path_end() const;

  std::string href_;
  std::uint32_t scheme_end_ = 0;
  std::uint32_t username_end_ = 0;
  std::uint32_t host_start_ = 0;
  std::uint32_t host_end_ = 0;
  std::uint32_t path_start_ = 0;
  std::uint32_t query_start_ = kAbsent;     // index of "?" or kAbsent
  std::uint32_t fragment_start_ = kAbsent;  // index of "#" or kAbsent
  std::optional<std::uint16_t> port_;
  std::optional<HostKind> host_kind_;
  bool opaque_path_ = false;
};

// The default port of a special scheme (http/ws 80, https/wss 443, ftp 21), else nothing.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// application/x-www-form-urlencoded parsing: split at "&", skip empty pieces, split at the first
// "=", "+" as space, percent-decoding, invalid UTF-8 replaced by U+FFFD. Pairs in order.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input);

}  // namespace fw::url
