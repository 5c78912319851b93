/*
 * Reads the plugin's scheme list from the configuration at initialisation, stores the settings,
 * then treats the process command line as a possible launch URL. A mutex guards the settings, the
 * listeners and the current URL, and listeners are called outside it.
 */
#include "framework/app/deep_link_base.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "framework/app/deep_link_config.h"

namespace fw::app {

Result<void> DeepLinkBase::initialize(App& app) {
  const Config& config = app.config();
  const auto entry = config.plugins.find(std::string(name()));
  // A missing plugin entry is passed as null JSON, so deep_link_schemes decides what no
  // configuration means.
  FW_TRY(auto schemes,
         deep_link_schemes(entry == config.plugins.end() ? nlohmann::json() : entry->second));
  // The product name is preferred; an empty one falls back to the identifier.
  const std::string& display_name =
      config.product_name.empty() ? config.identifier : config.product_name;
  DeepLinkSettings settings{config.identifier, display_name, std::move(schemes)};
  // Settings are checked only when at least one scheme is configured.
  if (!settings.schemes.empty())
    FW_CHECK(check_settings(settings));
  start(std::move(settings), process_command_line());
  return success();
}

void DeepLinkBase::start(DeepLinkSettings settings, const std::vector<std::string>& command_line) {
  {
    std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
  }
  handle_cli_arguments(command_line);
}

DeepLinkSettings DeepLinkBase::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void DeepLinkBase::on_open_url(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

Result<std::optional<std::vector<url::Url>>> DeepLinkBase::get_current() const {
  std::lock_guard lock(mutex_);
  if (!current_)
    return std::optional<std::vector<url::Url>>();
  return std::optional<std::vector<url::Url>>(std::vector<url::Url>{*current_});
}

void DeepLinkBase::handle_cli_arguments(const std::vector<std::string>& args) {
  std::unique_lock lock(mutex_);
  // launch_url reads settings_, so it has to run under the lock.
  std::optional<url::Url> url = launch_url(args);
  if (!url)
    return;
  current_ = url;
  // Listeners run unlocked: they may well ask for the current URL.
  const std::vector<Listener> listeners = listeners_;
  lock.unlock();
  // Listeners receive a one-element JSON array holding the URL's href.
  const std::string announcement = nlohmann::json::array({std::string(url->href())}).dump();
  for (const auto& listener : listeners)
    listener(announcement);
}

std::optional<url::Url> DeepLinkBase::launch_url(const std::vector<std::string>& args) const {
  // Exactly one argument after the program path is accepted: {prog, url} qualifies, while {prog}
  // or {prog, a, b} do not.
  if (args.size() != 2)
    return std::nullopt;
  auto url = url::Url::parse(args[1]);
  if (!url)
    return std::nullopt;
  const auto& schemes = settings_.schemes;
  // A URL whose scheme is not configured is ignored without error.
  if (std::find(schemes.begin(), schemes.end(), url->scheme()) == schemes.end()) {
    return std::nullopt;
  }
  return std::move(url).value();
}

}  // namespace fw::app
