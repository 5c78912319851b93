#pragma once

#include <memory>

#include "framework/app/clipboard_facility.h"
#include "framework/app/facility.h"
#include "framework/app/single_instance.h"

namespace fw::app {

// What the application may ask of the platform it runs on: its facilities, each new, to add to
// the builder. The event loop and the windows stay with the framework.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual std::unique_ptr<ClipboardFacility> system_clipboard() = 0;
  virtual std::unique_ptr<Facility> dialogs() = 0;
  virtual std::unique_ptr<Facility> opener() = 0;
  virtual std::unique_ptr<Facility> single_instance(SingleInstanceHandler handler,
                                                    DeepLinkIntegration deep_link) = 0;
  virtual std::unique_ptr<Facility> deep_link() = 0;
};

}  // namespace fw::app
