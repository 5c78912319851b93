#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/app.h"
#include "framework/app/deep_link.h"
#include "framework/app/facility.h"

namespace fw::app {

struct DeepLinkSettings {
  std::string identifier;            // the application identifier
  std::string display_name;          // the name the system shows for the handler
  std::vector<std::string> schemes;  // lower-case URL schemes, in order
};

// What every platform's deep-link facility shares: the schemes from the configuration, the launch
// URL and the announcements. A command line counts as a deep link only when it holds exactly one
// argument after the program path and that argument parses as a URL of a configured scheme. The
// platform supplies the registration and this process's command line.
class DeepLinkBase : public Facility, public DeepLink {
 public:
  std::string_view name() const final { return "deep-link"; }
  // Takes the schemes from the configuration's plugin entry of this name, then starts as below
  // with this process's command line.
  Result<void> initialize(App& app) final;
  // Records the launch URL of `command_line` (program path first), when it carries one, and
  // announces it to the listeners there are (none, while the application is built).
  void start(DeepLinkSettings settings, const std::vector<std::string>& command_line);

  void on_open_url(Listener listener) final;
  Result<std::optional<std::vector<url::Url>>> get_current() const final;
  // Replaces the current record with the launch URL of `args` and announces it as a JSON array
  // of one URL string, synchronously on this thread. Does nothing when `args` carries none.
  void handle_cli_arguments(const std::vector<std::string>& args) final;

 protected:
  // Whether the platform can register `settings` (called only when there are schemes).
  virtual Result<void> check_settings(const DeepLinkSettings& settings) const = 0;
  virtual std::vector<std::string> process_command_line() const = 0;
  DeepLinkSettings settings() const;

 private:
  std::optional<url::Url> launch_url(const std::vector<std::string>& args) const;

  mutable std::mutex mutex_;
  DeepLinkSettings settings_;
  std::optional<url::Url> current_;
  std::vector<Listener> listeners_;
};

}  // namespace fw::app
