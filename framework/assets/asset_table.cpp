/*
 * Serves embedded files from a sorted table of Brotli streams by binary search. It builds each
 * page's CSP list from the global hashes followed by that page's own.
 */
#include "framework/assets/asset_table.h"

#include <algorithm>
#include <cassert>

#include "framework/assets/brotli_stream.h"

namespace fw::assets {

AssetTable::AssetTable(std::span<const StoredAsset> entries, std::span<const CspHash> global_csp,
                       std::span<const PageCspHashes> page_csp)
    : entries_(entries), global_csp_(global_csp), page_csp_(page_csp) {
  // In debug builds, checks that each key is strictly below the next, which the lower_bound in get
  // relies on.
  assert(std::ranges::adjacent_find(entries_, std::ranges::greater_equal{}, &StoredAsset::key) ==
         entries_.end());
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
  auto candidate = std::ranges::lower_bound(entries_, key, {}, &StoredAsset::key);
  if (candidate == entries_.end() || candidate->key != key) {
    return std::nullopt;
  }
  return decompress_brotli(candidate->brotli);
}

std::vector<CspHash> AssetTable::csp_hashes(std::string_view page_key) const {
  std::vector<CspHash> hashes(global_csp_.begin(), global_csp_.end());
  // A page that is not listed gets only the global hashes.
  auto page = std::ranges::find(page_csp_, page_key, &PageCspHashes::page_key);
  if (page != page_csp_.end()) {
    hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  }
  return hashes;
}

}  // namespace fw::assets
