#pragma once

#include "framework/acl/model.h"

namespace tolvan {

// The compiled-in permission data: the catalogue (the application's own table, the framework's
// core and module tables and the deep-link, dialog and opener tables) and the access table the
// two capabilities resolve to. Built on the context thread; a failure is a programming error in
// the fixed data and throws std::logic_error.
fw::acl::Authority build_authority();

}  // namespace tolvan
