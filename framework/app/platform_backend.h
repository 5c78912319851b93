#pragma once

#include <memory>

#include "framework/app/backend.h"

namespace fw::app {

// The back end of the platform this build is for; the build links the one that defines it.
std::unique_ptr<Backend> make_platform_backend();

}  // namespace fw::app
