#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/base/result.h"

namespace fw::http::testing {

class TlsServer;

// One accepted connection, as the test's answer sees it.
class TlsConnection {
 public:
  // The request head up to its blank line, as the client sent it.
  const std::string& request() const { return request_; }
  // Sends `bytes`; false once the client has gone or the server is stopping.
  bool send(std::string_view bytes);
  // Sends nothing until the server stops.
  void hold();

 private:
  friend class TlsServer;
  TlsConnection(TlsServer& server, SSL* ssl) : server_(server), ssl_(ssl) {}
  bool read_request();

  TlsServer& server_;
  SSL* ssl_;
  std::string request_;
};

struct TlsServerOptions {
  // The TLS versions the server accepts (OpenSSL's version numbers, 0 for no bound).
  int min_version = TLS1_2_VERSION;
  int max_version = 0;
  // The application protocols the server takes, in its order of preference, when the client
  // offers them (ALPN); none of them offered, the server names none.
  std::vector<std::string> protocols = {"http/1.1"};
};

// An HTTPS server on 127.0.0.1:443 for tests in the end-to-end sandbox: it presents the sandbox's
// certificate for the test hosts (E2E_SERVER_CERT and E2E_SERVER_KEY), which the sandbox's
// system certificate store trusts, and answers every connection on a thread of its own with the
// test's answer. Stopping waits for every answer to return.
class TlsServer {
 public:
  using Answer = std::function<void(TlsConnection&)>;

  static Result<std::unique_ptr<TlsServer>> start(Answer answer, TlsServerOptions options = {});

  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;
  ~TlsServer();

  // The application protocols each completed handshake's client offered, in order.
  std::vector<std::vector<std::string>> offered_protocols() const;
  // The TLS version each completed handshake agreed on ("TLSv1.3", ...).
  std::vector<std::string> agreed_versions() const;
  // Bytes sent over all connections so far.
  std::uint64_t bytes_sent() const { return bytes_sent_; }

 private:
  friend class TlsConnection;
  TlsServer(Answer answer, TlsServerOptions options);
  Result<void> listen();
  void accept_loop();
  void serve(BIO* client);
  static int select_protocol(SSL*, const unsigned char** out, unsigned char* out_length,
                             const unsigned char* offered, unsigned offered_length, void* self);

  Answer answer_;
  TlsServerOptions options_;
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context_{nullptr, SSL_CTX_free};
  BIO* acceptor_ = nullptr;
  std::thread acceptor_thread_;

  mutable std::mutex mutex_;
  std::condition_variable stopping_changed_;
  bool stopping_ = false;
  std::vector<std::thread> connections_;
  std::vector<std::vector<std::string>> offered_;
  std::vector<std::string> versions_;
  std::atomic<std::uint64_t> bytes_sent_{0};
};

}  // namespace fw::http::testing
