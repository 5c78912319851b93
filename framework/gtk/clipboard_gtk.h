#pragma once

#include <memory>

#include "framework/app/clipboard_facility.h"

namespace fw::gtk {

// The CLIPBOARD selection of the default display.
std::unique_ptr<app::ClipboardFacility> make_gtk_clipboard();

}  // namespace fw::gtk
