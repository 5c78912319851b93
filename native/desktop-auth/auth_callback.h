#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/url/url.h"
#include "native/desktop-auth/native_auth_payload.h"

namespace tolvan {

// The sign-in result that a callback deep link `<scheme>://auth/callback?code=...` carries, or
// nothing when the URL is not such a callback. A callback without a valid code gives the
// "auth-callback-failed" error.
std::optional<NativeAuthPayload> parse_auth_callback(const fw::url::Url& url,
                                                     std::string_view scheme);

// The result of the first sign-in callback among the URLs the program was launched with; the URLs
// behind it are not looked at.
std::optional<NativeAuthPayload> first_auth_callback(const std::vector<fw::url::Url>& urls,
                                                     std::string_view scheme);

// The first form-urlencoded pair of `query` named exactly "code" (name, decoded value).
std::optional<std::pair<std::string, std::string>> find_code_pair(std::string_view query);

// 1 to 512 bytes, each an unreserved character of RFC 3986 (ALPHA / DIGIT / "-" / "." / "_" / "~").
bool is_valid_auth_code(std::string_view code);

}  // namespace tolvan
