#pragma once

#include "framework/app/context.h"
#include "framework/assets/asset_table.h"

namespace tolvan {

using AppContext = fw::app::Context;

// Builds the compiled-in application context around the embedded launch page.
AppContext create_app_context(fw::assets::AssetTable assets);

// The body of the context thread: nothing but `create_app_context`.
AppContext context_thread_body(fw::assets::AssetTable assets);

}  // namespace tolvan
