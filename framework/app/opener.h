#pragma once

#include <string>

#include "framework/base/result.h"

namespace fw::app {

// Opens URLs with the system's default handler for them (the user's browser for web links).
class Opener {
 public:
  virtual ~Opener() = default;
  // Returns once the system accepted or refused the request; does not wait for the handler.
  virtual Result<void> open_url(const std::string& url) = 0;
};

}  // namespace fw::app
