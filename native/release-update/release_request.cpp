/*
 * Builds the release service's HTTP client from one overall timeout, and sends GET requests that
 * forbid a cached answer.
 */
#include "native/release-update/release_request.h"

namespace tolvan {

fw::Result<fw::http::Client> release_client(std::chrono::milliseconds timeout) {
  return fw::http::Client::build({.timeout = timeout});
}

fw::Result<fw::http::Response> get_uncached(fw::http::Client& client, std::string_view url) {
  // "no-cache" makes any cache on the way check with the origin before answering.
  const fw::http::Header headers[] = {{"Cache-Control", "no-cache"}};
  return client.get(url, headers);
}

}  // namespace tolvan
