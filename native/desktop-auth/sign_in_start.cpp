/*
 * Recognises the console's native sign-in start URL and opens it in the system browser.
 * is_native_auth_start requires https, the exact start path and a host equal to the service domain
 * or the console host. Unlike the subdomain check used for delivery, that host comparison is
 * exact. It also requires a pair matching the configured scheme, found through has_scheme_pair.
 * open_sign_in_in_browser reports a failed open to the page before writing it to the log stream.
 */
#include "native/desktop-auth/sign_in_start.h"

#include <iostream>
#include <string>
#include <utility>

#include "config/endpoints.h"

namespace tolvan {

bool is_native_auth_start(const fw::url::Url& url, std::string_view scheme) {
  if (url.scheme() != "https" || url.path() != "/api/auth/supabase/native-start" ||
      !url.has_host()) {
    return false;
  }
  const std::string_view host = url.hostname();
  if (host != service_domain && host != console_host) {
    return false;
  }
  return has_scheme_pair(url.query().value_or(""), scheme);
}

bool has_scheme_pair(std::string_view query, std::string_view scheme) {
  for (const auto& [name, value] : fw::url::parse_form_urlencoded(query)) {
    if (name == "scheme" && value == scheme) {
      return true;
    }
  }
  return false;
}

void open_sign_in_in_browser(fw::app::Opener& opener, const fw::url::Url& url,
                             const DeliverNativeAuth& deliver, std::ostream& err) {
  auto opened = opener.open_url(std::string(url.href()));
  if (opened) {
    return;
  }
  deliver(NativeAuthPayload::with_error(NativeAuthPayload::browser_open_failed));
  err << "Could not open the system browser for sign-in: " << opened.error() << "\n";
}

void open_sign_in_in_browser(const fw::app::App& app, const fw::url::Url& url) {
  fw::app::Opener* opener = app.facility<fw::app::Opener>();
  // Without an opener the call returns silently: no browser, no delivery, no log line.
  if (opener == nullptr) {
    return;  // the start routine always adds the opener
  }
  open_sign_in_in_browser(
      *opener, url,
      [&app](NativeAuthPayload payload) { deliver_native_auth(app, std::move(payload)); },
      std::cerr);
}

}  // namespace tolvan
