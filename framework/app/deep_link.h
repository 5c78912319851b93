#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"
#include "framework/url/url.h"

namespace fw::app {

// Custom URL schemes of the application: registration with the system, the URL of the current
// launch, and URLs that later launches hand over.
class DeepLink {
 public:
  // Receives each announcement as a JSON array of URL strings, on the announcing thread.
  using Listener = std::function<void(std::string_view urls_json)>;

  virtual ~DeepLink() = default;
  // Registers every configured scheme for the current user, in order, stopping at the first
  // failure.
  virtual Result<void> register_all() = 0;
  virtual void on_open_url(Listener listener) = 0;
  // The URLs of the current launch, when it carried one.
  virtual Result<std::optional<std::vector<url::Url>>> get_current() const = 0;
  // Takes a command line (program path first); a single argument that is a URL of a configured
  // scheme becomes the current launch's URL and is announced to the listeners.
  virtual void handle_cli_arguments(const std::vector<std::string>& args) = 0;
};

}  // namespace fw::app
