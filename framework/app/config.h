#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/semver/semver.h"

namespace fw::app {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One window of the configuration's window list.
struct WindowConfig {
  std::string label;
  bool create_at_start = true;
  std::string url;  // an embedded page key without the leading "/", or an absolute URL
  std::string title;
  Size inner_size{800, 600};
  std::optional<Size> min_inner_size;
  std::optional<Size> max_inner_size;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool center = false;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
};

struct PackageInfo {
  std::string name;
  semver::Version version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

// An RGBA image compiled into the program, referenced in place.
struct RawIcon {
  const std::uint8_t* rgba = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  // Plugin settings by plugin name.
  std::map<std::string, nlohmann::json> plugins;
};

}  // namespace fw::app
