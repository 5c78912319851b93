#pragma once

#include <string_view>

#include "framework/base/result.h"

namespace fw::app {

class App;

// A facility added to the builder. Facilities start in the order of adding while the application
// is built; a later one under the same name replaces an earlier.
class Facility {
 public:
  virtual ~Facility() = default;
  virtual std::string_view name() const = 0;
  virtual Result<void> initialize(App& app) = 0;
  // A script the facility puts into the top frame of every page, after the invoke function is
  // defined and before the page's own scripts; empty for none.
  virtual std::string_view page_script() const { return {}; }
};

}  // namespace fw::app
