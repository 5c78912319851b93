#pragma once

#include <cstddef>
#include <span>

#include "framework/base/result.h"

namespace fw::os {

// Writes all of `bytes` through `write_some`, which takes a leading part of the bytes it is given
// and answers how many it took: after a partial write it goes on with the rest. A write that takes
// no bytes at all fails with "failed to write whole buffer".
template <class WriteSome>
Result<void> write_all(std::span<const char> bytes, WriteSome&& write_some) {
  while (!bytes.empty()) {
    FW_TRY(const std::size_t written, write_some(bytes));
    if (written == 0)
      return fail("failed to write whole buffer");
    bytes = bytes.subspan(written);
  }
  return success();
}

}  // namespace fw::os
