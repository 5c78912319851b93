#pragma once

#include <string>
#include <vector>

#include "framework/app/app.h"

namespace tolvan {

// A later launch reached the running instance (the deep-link hand-over has already run): brings
// window `main` forward.
void on_second_instance(fw::app::App& app, std::vector<std::string> args, std::string cwd);

}  // namespace tolvan
