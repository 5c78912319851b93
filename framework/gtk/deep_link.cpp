/*
 * The deep-link facility is set up in two steps: initialize reads the schemes from the
 * configuration and hands them to start, which stores them under the mutex and then checks this
 * process's own command line for a launch URL. handle_cli_arguments serves that first check and
 * each later launch: it records the URL as current and announces it to a copy of the listeners
 * taken under the lock. register_all copies the settings under the lock and writes a desktop entry
 * only when some scheme is configured.
 */
#include "framework/gtk/deep_link.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "framework/gtk/deep_link_config.h"
#include "framework/gtk/deep_link_registration.h"
#include "framework/gtk/single_instance_launch.h"

namespace fw::gtk {

Result<void> DeepLinkFacility::initialize(app::App& app) {
  const app::Config& config = app.config();
  const auto entry = config.plugins.find(std::string(name()));
  // An absent plugin entry passes a null JSON value, so deep_link_schemes decides what no
  // configuration means.
  FW_TRY(auto schemes,
         deep_link_schemes(entry == config.plugins.end() ? nlohmann::json() : entry->second));
  // The identifier is checked only when there are schemes, since only then is a desktop entry
  // written under its name.
  if (!schemes.empty() && !is_plain_identifier(config.identifier)) {
    return fail("the application identifier `" + config.identifier +
                "` cannot name a desktop entry");
  }
  const std::string& display_name =
      config.product_name.empty() ? config.identifier : config.product_name;
  start({config.identifier, display_name, std::move(schemes)}, process_command_line());
  return success();
}

void DeepLinkFacility::start(DeepLinkSettings settings,
                             const std::vector<std::string>& command_line) {
  {
    std::lock_guard lock(mutex_);
    // The settings must be in place before the command line is checked, because launch_url matches
    // against settings_.schemes.
    settings_ = std::move(settings);
  }
  handle_cli_arguments(command_line);
}

Result<void> DeepLinkFacility::register_all() {
  DeepLinkSettings settings;
  {
    std::lock_guard lock(mutex_);
    // The copy lets the registration run without holding the mutex.
    settings = settings_;
  }
  if (settings.schemes.empty())
    return success();
  FW_TRY(std::string executable, process_executable());
  return register_url_handler(
      settings.identifier,
      {std::move(executable), std::move(settings.display_name), std::move(settings.schemes)});
}

void DeepLinkFacility::on_open_url(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

Result<std::optional<std::vector<url::Url>>> DeepLinkFacility::get_current() const {
  std::lock_guard lock(mutex_);
  if (!current_)
    return std::optional<std::vector<url::Url>>();
  return std::optional<std::vector<url::Url>>(std::vector<url::Url>{*current_});
}

void DeepLinkFacility::handle_cli_arguments(const std::vector<std::string>& args) {
  std::unique_lock lock(mutex_);
  // launch_url reads settings_, so it runs with the mutex held.
  std::optional<url::Url> url = launch_url(args);
  if (!url)
    return;
  // A later launch URL replaces the earlier one; get_current reports only this latest one.
  current_ = url;
  // Listeners run unlocked: they may well ask for the current URL.
  const std::vector<Listener> listeners = listeners_;
  lock.unlock();
  const std::string announcement = nlohmann::json::array({std::string(url->href())}).dump();
  for (const auto& listener : listeners)
    listener(announcement);
}

std::optional<url::Url> DeepLinkFacility::launch_url(const std::vector<std::string>& args) const {
  // Exactly the program path plus one argument; no argument, or two or more, is no deep link.
  if (args.size() != 2)
    return std::nullopt;
  auto url = url::Url::parse(args[1]);
  if (!url)
    return std::nullopt;
  const auto& schemes = settings_.schemes;
  if (std::find(schemes.begin(), schemes.end(), url->scheme()) == schemes.end()) {
    return std::nullopt;
  }
  return std::move(url).value();
}

}  // namespace fw::gtk
