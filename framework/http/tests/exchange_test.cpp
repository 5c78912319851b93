// The client against a loopback HTTPS server in the end-to-end sandbox.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/http/client.h"
#include "framework/http/testing/tls_server.h"

namespace fw::http {
namespace {

using testing::TlsConnection;
using testing::TlsServer;
using testing::TlsServerOptions;

constexpr char kUrl[] = "https://downloads.tolvan.test/file";
// Far longer than any exchange here takes: a test that meets it has failed.
constexpr std::chrono::seconds kDeadline{60};

std::unique_ptr<TlsServer> serve(TlsServer::Answer answer, TlsServerOptions options = {}) {
  auto server = TlsServer::start(std::move(answer), std::move(options));
  if (!server) {
    ADD_FAILURE() << server.error();
    return nullptr;
  }
  return std::move(*server);
}

void answer_ok(TlsConnection& connection) {
  connection.send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
}

Result<std::string> fetch(std::size_t limit = 1 << 20) {
  FW_TRY(auto client, Client::build({.timeout = kDeadline}));
  FW_TRY(auto response, client.get(kUrl));
  return response.text(limit);
}

TEST(Exchange, OffersOnlyHttp11ToAServerThatPrefersHttp2) {
  auto server = serve(answer_ok, {.protocols = {"h2", "http/1.1"}});
  ASSERT_TRUE(server);
  const auto body = fetch();
  ASSERT_TRUE(body) << body.error();
  EXPECT_EQ(*body, "ok");
  EXPECT_EQ(server->offered_protocols(), (std::vector<std::vector<std::string>>{{"http/1.1"}}));
}

TEST(Exchange, SpeaksTls12Or13Only) {
  struct Case {
    int version;
    const char* name;
    bool spoken;
  };
  const Case cases[] = {
      {TLS1_VERSION, "TLSv1", false},
      {TLS1_1_VERSION, "TLSv1.1", false},
      {TLS1_2_VERSION, "TLSv1.2", true},
      {TLS1_3_VERSION, "TLSv1.3", true},
  };
  for (const Case& c : cases) {
    auto server = serve(answer_ok, {.min_version = c.version, .max_version = c.version});
    ASSERT_TRUE(server);
    const auto body = fetch();
    if (c.spoken) {
      ASSERT_TRUE(body) << c.name << ": " << body.error();
      EXPECT_EQ(*body, "ok");
      EXPECT_EQ(server->agreed_versions(), std::vector<std::string>{c.name});
    } else {
      ASSERT_FALSE(body) << c.name;
      EXPECT_EQ(body.error(), std::string("error sending request for url (") + kUrl + ")");
      EXPECT_TRUE(server->agreed_versions().empty()) << c.name;
    }
  }
}

// A body of `size` spaces in pieces of 16 KiB, announced with its length or ended by closing.
TlsServer::Answer spaces(std::uint64_t size, bool announced) {
  return [size, announced](TlsConnection& connection) {
    std::string head = "HTTP/1.1 200 OK\r\n";
    head +=
        announced ? "Content-Length: " + std::to_string(size) + "\r\n" : "Connection: close\r\n";
    if (!connection.send(head + "\r\n")) {
      return;
    }
    const std::string piece(16 * 1024, ' ');
    for (std::uint64_t left = size; left > 0;) {
      const std::size_t now = left < piece.size() ? static_cast<std::size_t>(left) : piece.size();
      if (!connection.send(std::string_view(piece).substr(0, now))) {
        return;
      }
      left -= now;
    }
  };
}

TEST(Exchange, TextStopsAtItsLimit) {
  constexpr std::size_t kLimit = 1 << 20;
  struct Case {
    const char* name;
    std::uint64_t size;
    bool announced;
  };
  const Case cases[] = {
      {"AnnouncedAtTheLimit", kLimit, true},
      {"AnnouncedOneOver", kLimit + 1, true},
      {"UnannouncedAtTheLimit", kLimit, false},
      {"UnannouncedOneOver", kLimit + 1, false},
  };
  for (const Case& c : cases) {
    auto server = serve(spaces(c.size, c.announced));
    ASSERT_TRUE(server);
    const auto body = fetch(kLimit);
    if (c.size <= kLimit) {
      ASSERT_TRUE(body) << c.name << ": " << body.error();
      EXPECT_EQ(body->size(), c.size) << c.name;
    } else {
      ASSERT_FALSE(body) << c.name;
      EXPECT_EQ(body.error(), "response body longer than 1048576 bytes") << c.name;
    }
  }
}

TEST(Exchange, AnnouncedOverLongBodyIsRefusedBeforeItArrives) {
  // The head announces 2 GiB and then nothing comes: only a refusal on the head itself ends the
  // read before the deadline, and with this message.
  auto server = serve([](TlsConnection& connection) {
    connection.send("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n");
    connection.hold();
  });
  ASSERT_TRUE(server);
  const auto body = fetch(1024);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error(), "response body longer than 1024 bytes");
}

TEST(Exchange, EndlessBodyIsAbandonedAtTheLimit) {
  constexpr std::size_t kLimit = 8 << 20;
  auto server = serve(spaces(std::uint64_t{1} << 40, false));
  ASSERT_TRUE(server);
  const auto body = fetch(kLimit);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error(), "response body longer than 8388608 bytes");
  // The server got out the limit and what the connection's buffers took besides, not the
  // minute's worth of body that reading on to the deadline would have taken.
  EXPECT_LT(server->bytes_sent(), kLimit + (32u << 20));
}

}  // namespace
}  // namespace fw::http
