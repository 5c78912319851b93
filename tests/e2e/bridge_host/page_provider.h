#pragma once

#include <string>

#include "framework/assets/asset_provider.h"

namespace bridge_host {

// Serves one page, held in memory, as the embedded page "/index.html".
class PageProvider final : public fw::assets::AssetProvider {
 public:
  explicit PageProvider(std::string page) : page_(std::move(page)) {}

  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  std::span<const fw::assets::StoredAsset> entries() const override { return {}; }
  std::vector<fw::assets::CspHash> csp_hashes(std::string_view) const override { return {}; }
  void setup() override {}

 private:
  std::string page_;
};

}  // namespace bridge_host
