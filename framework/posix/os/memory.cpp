/*
 * Asks the kernel to back the whole 2 MiB-aligned pages inside a buffer with huge pages, skipping
 * buffers under 4 MiB and systems without the advice.
 */
#include "framework/os/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace fw::os {

void advise_huge_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#if defined(MADV_HUGEPAGE)
  constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  if (size < 2 * kHugePage)
    return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  // E.g. 5 MiB from address 1 MiB gives the range 2 MiB to 6 MiB.
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
#endif
}

}  // namespace fw::os
