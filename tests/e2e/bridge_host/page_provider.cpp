/*
 * Answers only the key "/index.html", with a copy of the held page's bytes; any other key gets
 * nothing.
 */
#include "tests/e2e/bridge_host/page_provider.h"

namespace bridge_host {

std::optional<std::vector<std::uint8_t>> PageProvider::get(std::string_view key) const {
  if (key != "/index.html")
    return std::nullopt;
  return std::vector<std::uint8_t>(page_.begin(), page_.end());
}

}  // namespace bridge_host
