/*
 * Runs a fixed list of window operations in order and collects one "name: error" string for each,
 * with nothing after the colon on success.
 */
#include "framework/testing/window_operations.h"

#include <functional>
#include <utility>

namespace fw::testing {

std::vector<std::string> window_operation_errors(app::WebViewWindow& window) {
  using Operation = std::pair<const char*, std::function<Result<void>()>>;
  const Operation operations[] = {
      {"current_url",
       [&]() -> Result<void> {
         // current_url yields a URL rather than Result<void>, so only its failure is kept.
         FW_CHECK(window.current_url());
         return success();
       }},
      {"unminimize", [&] { return window.unminimize(); }},
      {"show", [&] { return window.show(); }},
      {"set_focus", [&] { return window.set_focus(); }},
      {"minimize", [&] { return window.minimize(); }},
      {"close", [&] { return window.close(); }},
  };
  std::vector<std::string> errors;
  for (const auto& [name, operation] : operations) {
    auto done = operation();
    errors.push_back(std::string(name) + ": " + (done ? "" : done.error()));
  }
  return errors;
}

}  // namespace fw::testing
