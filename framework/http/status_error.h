#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw::http {

// The standard reason phrase of an HTTP status code, "<unknown status code>" for one without.
std::string_view reason_phrase(int status);

// The error text of a failing status (400 to 599) for the request to `url`, nothing otherwise.
std::optional<std::string> status_error(int status, std::string_view url);

}  // namespace fw::http
