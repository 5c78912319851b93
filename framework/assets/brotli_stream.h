#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fw::assets {

// Decodes one whole Brotli stream (RFC 7932). A damaged or truncated stream yields nothing.
std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream);

}  // namespace fw::assets
