#pragma once

#include <string>
#include <vector>

#include "framework/app/deep_link_base.h"

namespace fw::posix {

// Custom URL schemes for the current user on a freedesktop.org desktop.
class DeepLinkFacility final : public app::DeepLinkBase {
 public:
  // Writes one desktop entry for this executable and makes it the user's default handler of each
  // scheme, in order, stopping at the first failure.
  Result<void> register_all() override;

 protected:
  // The identifier names the desktop entry.
  Result<void> check_settings(const app::DeepLinkSettings& settings) const override;
  std::vector<std::string> process_command_line() const override;
};

}  // namespace fw::posix
