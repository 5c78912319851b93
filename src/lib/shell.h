#pragma once

#include <memory>

#include "framework/app/backend.h"
#include "framework/app/builder.h"

namespace tolvan {

// The application as the program makes it, on the platform `backend` supplies: the single
// instance (with the deep-link hand-over), deep links, dialogs and the opener in this order, the
// set-up hook, the managed clipboard state and the command handler.
fw::app::Builder shell_builder(std::unique_ptr<fw::app::Backend> backend);

}  // namespace tolvan
