/*
 * Allocates byte buffers and advises the OS to back them with huge pages; the vector form advises
 * over the whole capacity reserved, not the current size.
 */
#include "framework/image/large_buffer.h"

#include "framework/os/memory.h"

namespace fw::image {

void reserve_large(std::vector<std::uint8_t>& bytes, std::size_t size) {
  bytes.reserve(size);
  os::advise_huge_pages(bytes.data(), bytes.capacity());
}

std::unique_ptr<std::uint8_t[]> allocate_large(std::size_t size) {
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
  os::advise_huge_pages(buffer.get(), size);
  return buffer;
}

}  // namespace fw::image
