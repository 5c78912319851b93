#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/app/config.h"
#include "framework/assets/asset_provider.h"
#include "framework/ipc/access.h"

namespace fw::app {

// Everything the application is built from, fixed at build time.
struct Context {
  Config config;
  PackageInfo package_info;
  RawIcon default_window_icon;
  std::shared_ptr<assets::AssetProvider> assets;  // the embedded pages
  ipc::AccessPolicy access;
};

}  // namespace fw::app
