/*
 * Replaces the global operator new and delete so tests can count, per thread, how often memory is
 * allocated. Memory comes from malloc or aligned_alloc, and every delete form releases it with
 * free.
 */
#include "framework/urlpattern/tests/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t allocations = 0;

void* allocate(std::size_t size, std::size_t alignment) {
  ++allocations;
  // A zero-byte request must still yield a distinct pointer, so one byte is requested.
  if (size == 0)
    size = 1;
  // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up: 10
  // bytes at alignment 64 becomes 64.
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size);
  if (!p)
    throw std::bad_alloc();
  return p;
}

}  // namespace

namespace fw::testing_support {

std::size_t allocations_on_this_thread() {
  return allocations;
}

}  // namespace fw::testing_support

// The array and non-throwing forms call these, so replacing them counts every form.
void* operator new(std::size_t size) {
  return allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
