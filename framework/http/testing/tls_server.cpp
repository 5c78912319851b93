/*
 * A loopback TLS server for tests. start loads the environment's certificate and key, binds the
 * accept BIO and runs accept_loop on its own thread, which gives each accepted connection to serve
 * on a further thread. serve completes the handshake, records the agreed version, reads the
 * request head through a TlsConnection and hands that to the test's answer. mutex_ guards
 * stopping_ and the recorded lists. The destructor sets stopping_, wakes any hold, unblocks the
 * acceptor and joins every thread before it frees the acceptor.
 */
#include "framework/http/testing/tls_server.h"

#include <openssl/err.h>

#include <csignal>
#include <cstdlib>
#include <utility>

namespace fw::http::testing {
namespace {

constexpr char kAddress[] = "127.0.0.1:443";

std::string openssl_error(std::string_view what) {
  return std::string(what) + ": " + ERR_error_string(ERR_get_error(), nullptr);
}

}  // namespace

// SSL_write may take only part of the bytes, so the loop goes on with the rest. stopping_ is
// checked before each write so that a long answer ends soon after the server starts stopping.
bool TlsConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    {
      std::lock_guard lock(server_.mutex_);
      if (server_.stopping_) {
        return false;
      }
    }
    const int written = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
    if (written <= 0) {
      return false;
    }
    server_.bytes_sent_ += static_cast<std::uint64_t>(written);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Only the destructor notifies stopping_changed_. The predicate also covers a stop that came
// before the wait began.
void TlsConnection::hold() {
  std::unique_lock lock(server_.mutex_);
  server_.stopping_changed_.wait(lock, [this] { return server_.stopping_; });
}

// Reads up to 4096 bytes at a time until the gathered bytes hold a blank line, and keeps whatever
// came with it. A closed or failed read returns false, and serve then skips the answer.
bool TlsConnection::read_request() {
  char buffer[4096];
  while (request_.find("\r\n\r\n") == std::string::npos) {
    const int got = SSL_read(ssl_, buffer, sizeof buffer);
    if (got <= 0) {
      return false;
    }
    request_.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

Result<std::unique_ptr<TlsServer>> TlsServer::start(Answer answer, TlsServerOptions options) {
#ifdef SIGPIPE
  // A client that goes away while an answer is being sent must not end the test.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::unique_ptr<TlsServer> server(new TlsServer(std::move(answer), std::move(options)));
  FW_CHECK(server->listen());
  // The server sits on the heap, so the raw pointer stays valid when the unique_ptr moves, and the
  // destructor joins this thread before the object goes.
  server->acceptor_thread_ = std::thread([raw = server.get()] { raw->accept_loop(); });
  return server;
}

TlsServer::TlsServer(Answer answer, TlsServerOptions options)
    : answer_(std::move(answer)), options_(std::move(options)) {}

Result<void> TlsServer::listen() {
  const char* certificate = std::getenv("E2E_SERVER_CERT");
  const char* key = std::getenv("E2E_SERVER_KEY");
  if (certificate == nullptr || key == nullptr) {
    return fail("no E2E_SERVER_CERT / E2E_SERVER_KEY: run inside tests/e2e/harness/sandbox");
  }
  context_.reset(SSL_CTX_new(TLS_server_method()));
  if (!context_ || SSL_CTX_use_certificate_chain_file(context_.get(), certificate) != 1 ||
      SSL_CTX_use_PrivateKey_file(context_.get(), key, SSL_FILETYPE_PEM) != 1) {
    return fail(openssl_error("server certificate"));
  }
  if (options_.min_version != 0 && options_.min_version < TLS1_2_VERSION) {
    // Versions before 1.2 are refused at every higher security level.
    SSL_CTX_set_security_level(context_.get(), 0);
  }
  if (SSL_CTX_set_min_proto_version(context_.get(), options_.min_version) != 1 ||
      SSL_CTX_set_max_proto_version(context_.get(), options_.max_version) != 1) {
    return fail(openssl_error("TLS versions"));
  }
  SSL_CTX_set_alpn_select_cb(context_.get(), &TlsServer::select_protocol, this);
  acceptor_ = BIO_new_accept(kAddress);
  if (acceptor_ != nullptr) {
    BIO_set_bind_mode(acceptor_, BIO_BIND_REUSEADDR);
  }
  // The first accept call binds and listens; each later one takes a connection.
  if (acceptor_ == nullptr || BIO_do_accept(acceptor_) <= 0) {
    return fail(openssl_error(std::string("listening on ") + kAddress));
  }
  return success();
}

// The order matters. stopping_ is set first so that accept_loop, hold and send all see it. The
// acceptor is joined before connections_ is swapped out, so no thread is added afterwards. The
// acceptor BIO is freed last.
TlsServer::~TlsServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopping_changed_.notify_all();
  if (acceptor_thread_.joinable()) {
    // A connection of our own wakes the acceptor, which then sees that the server stops.
    BIO* wake = BIO_new_connect(kAddress);
    if (wake != nullptr) {
      (void)BIO_do_connect(wake);
      BIO_free_all(wake);
    }
    acceptor_thread_.join();
  }
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) {
    connection.join();
  }
  BIO_free_all(acceptor_);
}

// BIO_do_accept blocks until a connection comes and leaves it chained behind the acceptor, and
// BIO_pop detaches it. The thread is added under the same lock the destructor takes to swap the
// list out.
void TlsServer::accept_loop() {
  while (BIO_do_accept(acceptor_) > 0) {
    BIO* client = BIO_pop(acceptor_);
    std::lock_guard lock(mutex_);
    if (stopping_) {
      BIO_free_all(client);
      return;
    }
    connections_.emplace_back([this, client] { serve(client); });
  }
}

// SSL_set_bio hands the client BIO to the SSL object, so freeing ssl frees it from then on. A
// failed handshake records no version, so the tests treat the connection as refused.
void TlsServer::serve(BIO* client) {
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context_.get()), SSL_free);
  if (!ssl) {
    BIO_free_all(client);
    return;
  }
  SSL_set_bio(ssl.get(), client, client);
  if (SSL_accept(ssl.get()) != 1) {
    return;
  }
  {
    std::lock_guard lock(mutex_);
    versions_.emplace_back(SSL_get_version(ssl.get()));
  }
  TlsConnection connection(*this, ssl.get());
  if (connection.read_request()) {
    answer_(connection);
  }
  SSL_shutdown(ssl.get());
}

// Parses the length-prefixed offer. For a length byte 8 followed by "http/1.1", at 0 gives 0+1+8 =
// 9 <= 9, so there is one name at offset 1. An overrunning length byte stops the parsing there.
// The outer loop runs over the server's list, so the server's order wins. NOACK lets the handshake
// go on with no protocol.
int TlsServer::select_protocol(SSL*, const unsigned char** out, unsigned char* out_length,
                               const unsigned char* offered, unsigned offered_length, void* self) {
  auto& server = *static_cast<TlsServer*>(self);
  // The offer is a list of names, each after a length byte.
  std::vector<std::pair<const unsigned char*, unsigned char>> names;
  for (unsigned at = 0; at < offered_length && at + 1 + offered[at] <= offered_length;
       at += 1 + offered[at]) {
    names.emplace_back(offered + at + 1, offered[at]);
  }
  std::vector<std::string> texts;
  for (const auto& [name, length] : names) {
    texts.emplace_back(reinterpret_cast<const char*>(name), length);
  }
  {
    std::lock_guard lock(server.mutex_);
    server.offered_.push_back(texts);
  }
  for (const std::string& wanted : server.options_.protocols) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == wanted) {
        *out = names[i].first;
        *out_length = names[i].second;
        return SSL_TLSEXT_ERR_OK;
      }
    }
  }
  return SSL_TLSEXT_ERR_NOACK;
}

std::vector<std::vector<std::string>> TlsServer::offered_protocols() const {
  std::lock_guard lock(mutex_);
  return offered_;
}

std::vector<std::string> TlsServer::agreed_versions() const {
  std::lock_guard lock(mutex_);
  return versions_;
}

}  // namespace fw::http::testing
