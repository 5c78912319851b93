#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace fw::assets {

// One embedded file as stored: its key ("/index.html": a leading "/", "/" between folders) and
// the whole file as one Brotli stream.
struct StoredAsset {
  std::string_view key;
  std::span<const std::uint8_t> brotli;
};

// A content-security-policy source for a script or a style, such as 'sha256-<base64>'.
struct CspHash {
  enum class Kind { Script, Style };
  Kind kind = Kind::Script;
  std::string_view source;
};

// What the framework asks of the files it serves at its local page host.
class AssetProvider {
 public:
  virtual ~AssetProvider() = default;

  // The file stored under exactly this key (bytes compared, case matters), or nothing.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  // Every entry with its key and stored bytes, in key order.
  virtual std::span<const StoredAsset> entries() const = 0;
  // The hashes a content security policy for this page would allow: the global ones first,
  // then the page's own.
  virtual std::vector<CspHash> csp_hashes(std::string_view page_key) const = 0;
  // Called once when the application starts.
  virtual void setup() = 0;
};

}  // namespace fw::assets
