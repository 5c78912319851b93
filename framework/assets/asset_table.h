#pragma once

#include <span>
#include <string_view>

#include "framework/assets/asset_provider.h"

namespace fw::assets {

// The content-security hashes of one page.
struct PageCspHashes {
  std::string_view page_key;
  std::span<const CspHash> hashes;
};

// Embedded files kept as Brotli streams in constant data. The table only refers to that data:
// building it does no work, and every get() decompresses afresh (nothing is cached).
class AssetTable final : public AssetProvider {
 public:
  // `entries` must be sorted by key with no key twice (the asset packer writes them so).
  AssetTable(std::span<const StoredAsset> entries, std::span<const CspHash> global_csp,
             std::span<const PageCspHashes> page_csp);

  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  std::span<const StoredAsset> entries() const override { return entries_; }
  std::vector<CspHash> csp_hashes(std::string_view page_key) const override;
  void setup() override {}

 private:
  std::span<const StoredAsset> entries_;
  std::span<const CspHash> global_csp_;
  std::span<const PageCspHashes> page_csp_;
};

}  // namespace fw::assets
