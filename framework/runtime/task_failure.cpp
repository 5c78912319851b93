/*
 * Builds the error text for a task that threw or was cancelled, naming it by its number.
 */
#include "framework/runtime/task_failure.h"

namespace fw::runtime {

std::string panicked_text(TaskId id, std::exception_ptr failure) {
  std::string text = "task " + std::to_string(id) + " panicked";
  try {
    // Rethrowing is how the message is read. A non-`std::exception` adds nothing.
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    text += " with message \"";
    text += e.what();
    text += '"';
  } catch (...) {
  }
  return text;
}

std::string cancelled_text(TaskId id) {
  return "task " + std::to_string(id) + " was cancelled";
}

}  // namespace fw::runtime
