#pragma once

#include <memory>

#include "framework/app/backend.h"

namespace fw::gtk {

// The GTK 3 / WebKitGTK back end.
std::unique_ptr<app::Backend> make_backend();

}  // namespace fw::gtk
