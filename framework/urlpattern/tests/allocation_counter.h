#pragma once

#include <cstddef>

namespace fw::testing_support {

// How many times the calling thread has called the global operator new so far. Counts only in a
// binary that links allocation_counter.cpp, which replaces the global allocation functions.
std::size_t allocations_on_this_thread();

}  // namespace fw::testing_support
