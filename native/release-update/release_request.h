#pragma once

#include <chrono>
#include <string_view>

#include "framework/base/result.h"
#include "framework/http/client.h"

namespace tolvan {

// A client for one exchange with the release service: `timeout` for all of it, no redirects.
fw::Result<fw::http::Client> release_client(std::chrono::milliseconds timeout);

// Sends a GET for `url` that no cache may answer, and waits for the response head.
fw::Result<fw::http::Response> get_uncached(fw::http::Client& client, std::string_view url);

}  // namespace tolvan
