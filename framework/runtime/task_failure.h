#pragma once

#include <exception>
#include <string>

#include "framework/runtime/job.h"

namespace fw::runtime {

// "task N panicked with message \"<what()>\"" for a std::exception, else "task N panicked".
std::string panicked_text(TaskId id, std::exception_ptr failure);

// "task N was cancelled"
std::string cancelled_text(TaskId id);

}  // namespace fw::runtime
