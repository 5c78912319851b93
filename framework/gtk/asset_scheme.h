#pragma once

#include <webkit2/webkit2.h>

#include "framework/app/context.h"

namespace fw::gtk {

// Serves the embedded pages under the local scheme and host (app://Embedded/<key>).
void register_asset_scheme(WebKitWebContext* context,
                           std::shared_ptr<assets::AssetProvider> assets);

}  // namespace fw::gtk
