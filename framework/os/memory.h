#pragma once

#include <cstddef>

namespace fw::os {

// Asks the system to back the huge pages that lie wholly inside [data, data + size) with huge
// pages, which a big buffer touched at once fills faster. Only advice: where the system declines,
// or has no such pages, the memory stays in ordinary pages.
void advise_huge_pages(void* data, std::size_t size);

}  // namespace fw::os
