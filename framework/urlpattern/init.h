#pragma once

#include <optional>
#include <string>

namespace fw::urlpattern {

// URL Pattern Standard #dictdef-urlpatterninit
// The dictionary form of a URL pattern or of an input: each component given separately; absent
// components are wildcards in a pattern and come from `base_url` where it supplies them.
struct UrlPatternInit {
  std::optional<std::string> protocol = std::nullopt;
  std::optional<std::string> username = std::nullopt;
  std::optional<std::string> password = std::nullopt;
  std::optional<std::string> hostname = std::nullopt;
  std::optional<std::string> port = std::nullopt;
  std::optional<std::string> pathname = std::nullopt;
  std::optional<std::string> search = std::nullopt;
  std::optional<std::string> hash = std::nullopt;
  std::optional<std::string> base_url = std::nullopt;
};

}  // namespace fw::urlpattern
