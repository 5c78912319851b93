#pragma once

#include <optional>
#include <string>

namespace fw::urlpattern {

// The dictionary form of a URL pattern or of an input: each component given separately; absent
// components are wildcards in a pattern and come from `base_url` where it supplies them.
struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;
};

}  // namespace fw::urlpattern
