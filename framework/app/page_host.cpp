#include "framework/app/page_host.h"

namespace fw::app {

std::string window_start_url(const std::string& configured) {
  if (auto absolute = url::Url::parse(configured))
    return std::string(absolute->href());
  return std::string(local_scheme) + "://" + std::string(local_host) + "/" + configured;
}

}  // namespace fw::app
