#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/result.h"

namespace fw::http {

struct Header {
  std::string name;
  std::string value;
};

struct ClientOptions {
  // One deadline for the whole exchange: connecting, TLS, the request, the response head and the
  // entire body.
  std::chrono::milliseconds timeout{30'000};
};

class Response;
namespace detail {
class Transfer;
}

// An HTTPS client for one exchange at a time. Only https URLs, spoken in HTTP/1.1 (never HTTP/2)
// over TLS 1.2 or 1.3; redirects are never followed (a 3xx answer is the final response); the
// request carries "Accept: */*" and no User-Agent; proxies come from the standard environment
// variables (https_proxy, no_proxy, ...); the body is handed over exactly as sent, never
// decompressed. Servers are verified against the system's certificate store
// (/etc/ssl/certs/ca-certificates.crt on Debian), not a list of roots built into the program.
// Every call blocks the calling thread. Connections end with the client.
class Client {
 public:
  // Fails with "builder error", also for a timeout that is not positive.
  static Result<Client> build(ClientOptions options);

  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  ~Client();

  // Sends a GET for `url` with `headers` added and waits for the head of the response. Fails
  // with "error sending request for url (URL)" when the connection, TLS, the proxy or the request
  // fail or the deadline passes first, and with "builder error" when `url` is no https URL.
  Result<Response> get(std::string_view url, std::span<const Header> headers = {});

 private:
  explicit Client(std::shared_ptr<detail::Transfer> transfer);
  std::shared_ptr<detail::Transfer> transfer_;
};

// A response whose head has arrived; its body is read once, whole or piece by piece. It shares
// the client's connection: read it before the client's next request.
class Response {
 public:
  using Sink = std::function<Result<void>(std::span<const char>)>;

  Response(Response&&) noexcept;
  Response& operator=(Response&&) noexcept;
  ~Response();

  int status() const;
  const std::vector<Header>& headers() const;
  // The URL the request was sent to, as serialized after parsing.
  const std::string& url() const;

  // Fails for a status from 400 to 599: "HTTP status client error (404 Not Found) for url
  // (URL)", "HTTP status server error (503 Service Unavailable) for url (URL)".
  Result<void> error_for_status() const;

  // The whole body, `limit` bytes at most. Fails with "error decoding response body" when the
  // transfer breaks off or the deadline passes before its end, and with "response body longer
  // than <limit> bytes" before the body is read when the head announces a longer one, or as soon
  // as more than `limit` bytes have arrived, which ends the transfer.
  Result<std::string> text(std::size_t limit);

  // Hands each piece of the body to `sink` in arrival order, on the calling thread; a piece is
  // valid only during the call. Fails as text() does, or with the first error of `sink`, which
  // ends the transfer and is returned unchanged.
  Result<void> read_body(const Sink& sink);

 private:
  friend class Client;
  explicit Response(std::shared_ptr<detail::Transfer> transfer);
  std::shared_ptr<detail::Transfer> transfer_;
};

}  // namespace fw::http
