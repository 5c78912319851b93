/*
 * Finds the sign-in callback scheme by walking plugins["deep-link"].desktop.schemes in the
 * configuration and taking its first element; any missing key, wrong JSON type or empty array
 * along the way gives nothing.
 */
#include "native/desktop-auth/auth_scheme.h"

namespace tolvan {

namespace {

// The member `key` of `value` when `value` is an object that has it.
const nlohmann::json* member(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) {
    return nullptr;
  }
  const auto it = value.find(key);
  // The pointer refers into `value`, so it stays valid only while the configuration lives.
  return it == value.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::string> configured_auth_scheme(const fw::app::Config& config) {
  const auto plugin = config.plugins.find("deep-link");
  if (plugin == config.plugins.end()) {
    return std::nullopt;
  }
  const nlohmann::json* desktop = member(plugin->second, "desktop");
  if (desktop == nullptr) {
    return std::nullopt;
  }
  const nlohmann::json* schemes = member(*desktop, "schemes");
  if (schemes == nullptr || !schemes->is_array() || schemes->empty() ||
      !schemes->front().is_string()) {
    return std::nullopt;
  }
  return schemes->front().get<std::string>();
}

}  // namespace tolvan
