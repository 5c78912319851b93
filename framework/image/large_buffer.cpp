#include "framework/image/large_buffer.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace fw::image {
namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// Marks the huge pages that lie wholly inside [data, data + size).
void advise_huge_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#if defined(__linux__)
  if (size < 2 * kHugePage)
    return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  // Only advice: when the kernel declines, the memory is ordinary pages.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace

void reserve_large(std::vector<std::uint8_t>& bytes, std::size_t size) {
  bytes.reserve(size);
  advise_huge_pages(bytes.data(), bytes.capacity());
}

std::unique_ptr<std::uint8_t[]> allocate_large(std::size_t size) {
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
  advise_huge_pages(buffer.get(), size);
  return buffer;
}

}  // namespace fw::image
