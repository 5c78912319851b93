// The update check's manifest fetch and the installer download against a loopback HTTPS release
// host in the end-to-end sandbox.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/http/testing/tls_server.h"
#include "native/release-update/installer_download.h"
#include "native/release-update/update_fetch.h"

namespace tolvan {
namespace {

using fw::http::testing::TlsConnection;
using fw::http::testing::TlsServer;

// The URL the manifest fetch requests.
constexpr char kManifestUrl[] =
    "https://downloads.tolvan.test/native/stable/latest/download-manifest.json";
// Lies under "/native/stable/releases/0.2.0/linux/", the folder release validation accepts for
// version "0.2.0" on linux.
constexpr char kInstallerUrl[] =
    "https://downloads.tolvan.test/native/stable/releases/0.2.0/linux/setup.bin";
// The manifest fetch reports this single message whenever a body is over the size limit.
constexpr char kInvalidInformation[] = "The release service returned invalid update information.";
// Valid for the reader, and short enough to fit in the first piece of any answer.
constexpr char kManifest[] =
    R"({"appId":"tolvan-support-native-app","channel":"stable","version":"0.2.0","platforms":{}})";
// Far longer than any exchange here takes: a test that meets it has failed.
constexpr std::chrono::seconds kLongDeadline{60};
// What the connection's buffers take beyond what the client read.
constexpr std::uint64_t kBufferSlack = 32u << 20;

// Returns null after recording a failure, so callers must check before use.
std::unique_ptr<TlsServer> serve(TlsServer::Answer answer) {
  auto server = TlsServer::start(std::move(answer));
  if (!server) {
    ADD_FAILURE() << server.error();
    return nullptr;
  }
  return std::move(*server);
}

// Sends `head` then `body_size` bytes: the text of `start`, then spaces.
TlsServer::Answer answer(std::string head, std::string start, std::uint64_t body_size) {
  // The first piece is start padded with spaces to at most 64 KiB, and later pieces are all
  // spaces. For body_size 100 and a 90-byte start, one piece goes out: the start plus 10 spaces.
  // Trailing spaces keep a JSON body valid. Sending stops at the first failed send, such as after
  // the client hangs up.
  return [head = std::move(head), start = std::move(start), body_size](TlsConnection& c) {
    // head ends each of its lines with CRLF, so this extra CRLF is the blank line that ends the
    // header block.
    if (!c.send(head + "\r\n")) {
      return;
    }
    std::string piece = start;
    std::uint64_t left = body_size;
    while (left > 0) {
      piece.resize(std::min<std::uint64_t>(left, 64 * 1024), ' ');
      if (!c.send(piece)) {
        return;
      }
      left -= piece.size();
      // Later pieces reuse the same length, all spaces.
      piece.assign(piece.size(), ' ');
    }
  };
}

std::string head_announcing(std::uint64_t length) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n";
}

// Without Content-Length, the body runs until the server closes the connection.
const std::string kUnannouncedHead = "HTTP/1.1 200 OK\r\nConnection: close\r\n";

TEST(ManifestFetch, ReadsABodyUpToTheLimit) {
  for (const bool announced : {true, false}) {
    // A body of exactly the limit: the manifest followed by spaces. It must be read whether or not
    // the size is announced.
    const std::string head = announced ? head_announcing(kManifestSizeLimit) : kUnannouncedHead;
    auto server = serve(answer(head, kManifest, kManifestSizeLimit));
    ASSERT_TRUE(server);
    const auto manifest = fetch_release_manifest(kManifestUrl, kLongDeadline);
    ASSERT_TRUE(manifest) << announced << ": " << manifest.error();
    EXPECT_EQ(manifest->version, "0.2.0");
  }
}

TEST(ManifestFetch, RefusesABodyOverTheLimit) {
  struct Case {
    const char* name;
    std::string head;
    std::uint64_t body_size;
    // The most the server may get out: the body the client reads, and the buffers.
    std::uint64_t most_sent;
  };
  // 2^50 bytes, which the server never finishes sending, so only the client stopping ends the
  // exchange.
  constexpr std::uint64_t kEndless = std::uint64_t{1} << 50;
  // An announced size over the limit should be refused from the head, so only the buffers fill. An
  // unannounced one is read up to the limit first. The two-GiB case announces more than it could
  // ever send.
  const Case cases[] = {
      {"AnnouncedOneOver", head_announcing(kManifestSizeLimit + 1), kManifestSizeLimit + 1,
       kBufferSlack},
      {"UnannouncedOneOver", kUnannouncedHead, kManifestSizeLimit + 1,
       kManifestSizeLimit + kBufferSlack},
      {"Endless", kUnannouncedHead, kEndless, kManifestSizeLimit + kBufferSlack},
      {"TwoGibibytesAnnounced", head_announcing(std::uint64_t{2} << 30), kEndless, kBufferSlack},
  };
  for (const Case& c : cases) {
    auto server = serve(answer(c.head, "", c.body_size));
    ASSERT_TRUE(server);
    const auto manifest = fetch_release_manifest(kManifestUrl, kLongDeadline);
    ASSERT_FALSE(manifest) << c.name;
    EXPECT_EQ(manifest.error(), kInvalidInformation) << c.name;
    // Bounds what the server managed to send, proving the client stopped reading early.
    EXPECT_LT(server->bytes_sent(), c.most_sent) << c.name;
  }
}

// A temporary folder of its own for each download, set as TMPDIR while it lives.
class TemporaryFolder {
 public:
  // A random suffix keeps separate runs from sharing a folder.
  TemporaryFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("release-exchange-" + std::to_string(std::random_device()()))) {
    std::filesystem::create_directory(path_);
    // TMPDIR is pointed here so that the download's temporary file, if any, lands in this folder.
    point_tmpdir_at(path_);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    // TMPDIR is removed, not restored to any earlier value.
    unsetenv("TMPDIR");
  }
  const std::filesystem::path& path() const { return path_; }
  std::vector<std::filesystem::path> files() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      found.push_back(entry.path());
    }
    return found;
  }
  // Static, so a test can point TMPDIR at a missing subfolder while the folder object still owns
  // cleanup.
  static void point_tmpdir_at(const std::filesystem::path& folder) {
    setenv("TMPDIR", folder.c_str(), 1);
  }

 private:
  std::filesystem::path path_;
};

constexpr char kEmptyDigest[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(InstallerDownload, ClientThatCannotBeBuilt) {
  TemporaryFolder folder;
  // A zero timeout makes the client builder fail before any request, so no file appears.
  const auto file = download_installer(kInstallerUrl, kEmptyDigest, "", std::chrono::seconds{0});
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), "Could not initialize download client: builder error");
  EXPECT_TRUE(folder.files().empty());
}

TEST(InstallerDownload, TemporaryFileThatCannotBeCreated) {
  TemporaryFolder folder;
  auto server = serve(answer(head_announcing(0), "", 0));
  ASSERT_TRUE(server);
  // Done after the server is up, so only the creation of the temporary file fails.
  TemporaryFolder::point_tmpdir_at(folder.path() / "missing");
  const auto file = download_installer(kInstallerUrl, kEmptyDigest, "", kLongDeadline);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(),
            "Failed to create temporary update file: No such file or directory (os error 2)");
  EXPECT_TRUE(folder.files().empty());
  // A non-empty agreed_versions shows the TLS handshake happened, so the temporary file is created
  // only after the request is sent.
  EXPECT_FALSE(server->agreed_versions().empty()) << "the request reached the server";
}

TEST(InstallerDownload, DeadlineBeforeTheHead) {
  TemporaryFolder folder;
  // hold() keeps the connection open without answering, so the one-second deadline passes before
  // any head.
  auto server = serve([](TlsConnection& c) { c.hold(); });
  ASSERT_TRUE(server);
  const auto file = download_installer(kInstallerUrl, kEmptyDigest, "", std::chrono::seconds{1});
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), std::string("Download request failed: error sending request for url (") +
                              kInstallerUrl + ")");
  EXPECT_TRUE(folder.files().empty());
}

TEST(InstallerDownload, DeadlineDuringTheBody) {
  TemporaryFolder folder;
  const std::string start(1000, 'x');
  auto server = serve([&start](TlsConnection& c) {
    // Announces 1 MiB, sends 1000 bytes, then stalls, so the deadline falls in the middle of the
    // body.
    if (c.send(head_announcing(1 << 20) + "\r\n" + start)) {
      c.hold();
    }
  });
  ASSERT_TRUE(server);
  const auto file = download_installer(kInstallerUrl, kEmptyDigest, "", std::chrono::seconds{1});
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), "Error during download: error decoding response body");
  // What arrived stays in the temporary folder.
  const auto files = folder.files();
  ASSERT_EQ(files.size(), 1u);
  std::ifstream partial(files[0], std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(partial)), {});
  // The partial file holds exactly the 1000 bytes that arrived.
  EXPECT_EQ(written, start);
}

}  // namespace
}  // namespace tolvan
