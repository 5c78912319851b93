#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/app.h"
#include "framework/app/deep_link.h"
#include "framework/app/facility.h"

namespace fw::gtk {

struct DeepLinkSettings {
  std::string identifier;            // the application identifier; names the desktop entry
  std::string display_name;          // the desktop entry's name
  std::vector<std::string> schemes;  // lower-case URL schemes, in order
};

// Custom URL schemes for the current user on a freedesktop.org desktop. A command line counts as
// a deep link only when it holds exactly one argument after the program path and that argument
// parses as a URL of a configured scheme.
class DeepLinkFacility final : public app::Facility, public app::DeepLink {
 public:
  std::string_view name() const override { return "deep-link"; }
  // Takes the schemes from the configuration's plugin entry of this name, then starts as below
  // with this process's command line.
  Result<void> initialize(app::App& app) override;
  // Records the launch URL of `command_line` (program path first), when it carries one, and
  // announces it to the listeners there are (none, while the application is built).
  void start(DeepLinkSettings settings, const std::vector<std::string>& command_line);

  // Writes one desktop entry for this executable and makes it the user's default handler of each
  // scheme, in order, stopping at the first failure.
  Result<void> register_all() override;
  void on_open_url(Listener listener) override;
  Result<std::optional<std::vector<url::Url>>> get_current() const override;
  // Replaces the current record with the launch URL of `args` and announces it as a JSON array
  // of one URL string, synchronously on this thread. Does nothing when `args` carries none.
  void handle_cli_arguments(const std::vector<std::string>& args) override;

 private:
  std::optional<url::Url> launch_url(const std::vector<std::string>& args) const;

  mutable std::mutex mutex_;
  DeepLinkSettings settings_;
  std::optional<url::Url> current_;
  std::vector<Listener> listeners_;
};

}  // namespace fw::gtk
