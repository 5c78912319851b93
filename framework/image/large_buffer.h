#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fw::image {

// Large buffers for pixels and PNG data. Fresh memory is costly here page by page (its first
// touch faults in every 4 KiB page), so big buffers ask the kernel for huge pages first.

// Gives `bytes` a capacity of `size` on memory advised for huge pages; the caller then resizes.
void reserve_large(std::vector<std::uint8_t>& bytes, std::size_t size);

// Uninitialised storage of `size` bytes, advised for huge pages; pages untouched stay free.
std::unique_ptr<std::uint8_t[]> allocate_large(std::size_t size);

}  // namespace fw::image
