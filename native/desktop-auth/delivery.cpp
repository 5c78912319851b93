/*
 * Moves sign-in results from deep-link announcements into the console page. on_deep_link_urls
 * parses the JSON announcement, turns every element into a URL before delivering anything, and
 * then passes each callback payload to a delivery function. deliver_native_auth raises the window
 * and runs a script that stores the payload and fires an event. It runs that script only when the
 * window's page is on the service domain or a subdomain, as decided by is_service_domain_host.
 */
#include "native/desktop-auth/delivery.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/endpoints.h"
#include "framework/url/url.h"
#include "native/desktop-auth/auth_callback.h"

namespace tolvan {

namespace {

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

}  // namespace

bool is_service_domain_host(std::string_view host, std::string_view service_domain) {
  // Trailing dots are stripped first, so "tolvansupport.com..." compares as the bare domain.
  while (!host.empty() && host.back() == '.') {
    host.remove_suffix(1);
  }
  if (equals_ignoring_ascii_case(host, service_domain)) {
    return true;
  }
  // A subdomain: at least one character, then "." and the domain.
  const std::size_t suffix_length = service_domain.size() + 1;
  // With domain "tolvansupport.com" (17 characters, suffix_length 18), "x.tolvansupport.com" is 19
  // long, has '.' at index 1 and ends with the domain, so it passes. ".x.tolvansupport.com" fails
  // the front check. "eviltolvansupport.com" fails because index 3 is 'l', not '.'.
  return host.size() > suffix_length && host.front() != '.' &&
         host[host.size() - suffix_length] == '.' &&
         equals_ignoring_ascii_case(host.substr(host.size() - service_domain.size()),
                                    service_domain);
}

std::string native_auth_delivery_script(const NativeAuthPayload& payload) {
  return "window.__TOLVAN_SUPPORT_PENDING_AUTH__ = " + payload.to_json() +
         "; window.dispatchEvent(new CustomEvent('tolvansupport:native-auth'));";
}

void deliver_native_auth(const fw::app::WindowHandle& window, NativeAuthPayload payload) {
  if (!window) {
    return;
  }
  // The window comes forward on every delivery, before anything is known about its page.
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();

  const auto page = window->current_url();
  if (!page || !page->has_host() || !is_service_domain_host(page->hostname(), service_domain)) {
    return;
  }
  (void)window->evaluate_script(native_auth_delivery_script(payload));
}

void deliver_native_auth(const fw::app::App& app, NativeAuthPayload payload) {
  deliver_native_auth(app.get_webview_window(main_window_label), std::move(payload));
}

void on_deep_link_urls(std::string_view scheme, std::string_view urls_json,
                       const DeliverNativeAuth& deliver) {
  const auto announcement = nlohmann::json::parse(urls_json, nullptr, /*allow_exceptions=*/false);
  if (!announcement.is_array()) {
    return;
  }
  std::vector<fw::url::Url> urls;
  urls.reserve(announcement.size());
  for (const auto& element : announcement) {
    if (!element.is_string()) {
      // One bad element drops the whole announcement; because all URLs are parsed before the
      // delivery loop, no earlier callback in it is delivered either.
      return;
    }
    auto url = fw::url::Url::parse(element.get_ref<const std::string&>());
    if (!url) {
      return;
    }
    urls.push_back(std::move(url).value());
  }
  for (const auto& url : urls) {
    if (auto payload = parse_auth_callback(url, scheme)) {
      deliver(std::move(*payload));
    }
  }
}

void on_deep_link_urls(const AuthSubscription& subscription, std::string_view urls_json) {
  on_deep_link_urls(subscription.scheme, urls_json, [&subscription](NativeAuthPayload payload) {
    deliver_native_auth(subscription.app, std::move(payload));
  });
}

}  // namespace tolvan
