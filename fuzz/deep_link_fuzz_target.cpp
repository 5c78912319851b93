// libFuzzer target for what reaches the program as a deep link: the deep-link configuration
// value, the announced list of URLs and the sign-in callback inside it, and the callback's query.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/app/deep_link_config.h"
#include "framework/json/read.h"
#include "framework/url/url.h"
#include "native/desktop-auth/auth_callback.h"
#include "native/desktop-auth/delivery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto json = fw::json::read_strict(text)) {
    if (const auto schemes = fw::app::deep_link_schemes(*json)) {
      for (const auto& scheme : *schemes) {
        if (!fw::app::is_url_scheme(scheme))
          std::abort();
      }
    }
  }
  tolvan::on_deep_link_urls("tolvansupport", text, [](tolvan::NativeAuthPayload) {});
  if (const auto url = fw::url::Url::parse(text))
    (void)tolvan::parse_auth_callback(*url, "tolvansupport");
  if (const auto pair = tolvan::find_code_pair(text)) {
    if (pair->first != "code")
      std::abort();
  }
  return 0;
}
