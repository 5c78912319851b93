#pragma once

#include "framework/app/config.h"
#include "framework/assets/asset_table.h"

namespace tolvan {

// The launch page files, packed at build time: "/assets/tolvansupport-badge.png",
// "/index.html", "/main.js" and "/styles.css".
fw::assets::AssetTable embedded_assets();

// The 256x256 RGBA shield mark that windows without an icon of their own get.
fw::app::RawIcon default_window_icon();

}  // namespace tolvan
