#pragma once

#include <utility>

#include "framework/base/result.h"

namespace tolvan {

// The result of a joined job that itself gives a result: the job's own result, or the runtime's
// description of a job that panicked or was cancelled.
template <class T>
fw::Result<T> outcome_of(fw::Result<fw::Result<T>> joined) {
  if (!joined)
    return std::move(joined).take_error();
  return std::move(joined).value();
}

}  // namespace tolvan
