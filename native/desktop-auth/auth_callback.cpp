/*
 * Recognises sign-in callback deep links and turns them into payloads for the page.
 * parse_auth_callback first requires the scheme, host "auth" and path "/callback" to match
 * exactly, then takes the first query pair named code through find_code_pair and accepts its
 * decoded value only when is_valid_auth_code passes. A URL that matches but has no valid code
 * still gives the auth-callback-failed error rather than nothing. first_auth_callback applies the
 * same test to a list and stops at the first URL that yields any payload.
 */
#include "native/desktop-auth/auth_callback.h"

#include <algorithm>

namespace tolvan {

namespace {

constexpr std::size_t max_auth_code_length = 512;

bool is_unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::optional<NativeAuthPayload> parse_auth_callback(const fw::url::Url& url,
                                                     std::string_view scheme) {
  if (url.scheme() != scheme || !url.has_host() || url.hostname() != "auth" ||
      url.path() != "/callback") {
    return std::nullopt;
  }
  // A missing query is read as empty, which has no pairs and so leads to the failure payload.
  const auto code = find_code_pair(url.query().value_or(""));
  if (code && is_valid_auth_code(code->second)) {
    return NativeAuthPayload::with_code(code->second);
  }
  return NativeAuthPayload::with_error(NativeAuthPayload::auth_callback_failed);
}

std::optional<NativeAuthPayload> first_auth_callback(const std::vector<fw::url::Url>& urls,
                                                     std::string_view scheme) {
  for (const auto& url : urls) {
    if (auto payload = parse_auth_callback(url, scheme)) {
      return payload;
    }
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> find_code_pair(std::string_view query) {
  for (auto& pair : fw::url::parse_form_urlencoded(query)) {
    if (pair.first == "code") {
      return std::move(pair);
    }
  }
  return std::nullopt;
}

bool is_valid_auth_code(std::string_view code) {
  return !code.empty() && code.size() <= max_auth_code_length &&
         std::all_of(code.begin(), code.end(), is_unreserved);
}

}  // namespace tolvan
