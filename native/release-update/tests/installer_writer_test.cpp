/*
 * Tests InstallerWriter, which writes added pieces to a file and returns their SHA-256 from
 * finish(). File contents and digest must match the input across many piece sizes. Creation and
 * write failures must surface the system's error text. Every way out must close its descriptor,
 * and a thread that fails to start must undo the creation. Descriptors are counted through
 * /proc/self/fd, so the counting relies on Linux.
 */
#include "native/release-update/installer_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/digest/sha256.h"

namespace tolvan {
namespace {

// Reference digest, computed with one update over all the bytes.
std::string sha256_of(const std::string& bytes) {
  auto sha = fw::digest::Sha256::create();
  EXPECT_TRUE(sha.ok());
  sha->update(bytes);
  return sha->finish_hex();
}

// Moves the hasher out of its Result, so each writer receives a fresh, unused one.
fw::digest::Sha256 fresh_sha256() {
  auto sha = fw::digest::Sha256::create();
  EXPECT_TRUE(sha.ok());
  return std::move(*sha);
}

// The directory iterator holds a descriptor of its own while counting. It does so on every call,
// so two counts still compare fairly.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes that differ from chunk to chunk, so a chunk written twice or out of order shows.
std::string stream_of(std::size_t size) {
  std::string bytes(size, '\0');
  // Unsigned arithmetic wraps, so the sequence is the same on every run. The shift keeps the
  // higher bits, which vary more than the lowest ones.
  unsigned state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

class InstallerWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the Xs in place, which is why the name sits in a writable array.
    char folder[] = "/tmp/installer-writer-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

TEST_F(InstallerWriterTest, FileAndDigestHoldEveryPieceInOrder) {
  struct Case {
    std::size_t size;
    std::size_t piece;  // the largest piece handed over at once
  };
  // {0, 1} adds nothing at all, yet finish() must still give the digest of zero bytes. 256 KiB + 1
  // leaves a one-byte last piece. 3 MiB + 7 in pieces of 1 MiB + 3 ends with a piece of 1 MiB + 1.
  const Case cases[] = {
      {0, 1},
      {1, 1},
      {256 * 1024, 16 * 1024},
      {256 * 1024 + 1, 16 * 1024},
      {9 * 1024 * 1024 + 13, 16 * 1024},  // more than all buffers together, so they are reused
      {3 * 1024 * 1024 + 7, 1 * 1024 * 1024 + 3},
      {300 * 1000, 997},
  };
  for (const Case& c : cases) {
    const std::string bytes = stream_of(c.size);
    const auto path = folder_ / "installer.bin";
    auto writer = InstallerWriter::create(path, fresh_sha256());
    ASSERT_TRUE(writer.ok()) << writer.error();
    // substr clamps the last piece to what remains.
    for (std::size_t at = 0; at < bytes.size(); at += c.piece) {
      const std::string_view piece = std::string_view(bytes).substr(at, c.piece);
      ASSERT_TRUE((*writer)->add(piece).ok());
    }
    const auto digest = (*writer)->finish();
    ASSERT_TRUE(digest.ok()) << digest.error();
    EXPECT_EQ(*digest, sha256_of(bytes)) << c.size << " in pieces of " << c.piece;
    EXPECT_TRUE(file_text(path) == bytes) << c.size << " in pieces of " << c.piece;
  }
}

TEST_F(InstallerWriterTest, CreatingInAMissingFolderFailsWithTheSystemText) {
  const auto writer =
      InstallerWriter::create(folder_ / "missing" / "installer.bin", fresh_sha256());
  ASSERT_FALSE(writer.ok());
  // The error text is the system message followed by "(os error N)", where 2 is ENOENT.
  EXPECT_EQ(writer.error(), "No such file or directory (os error 2)");
}

TEST(InstallerWriter, AFailedWriteStopsTheAddingAndIsTheResult) {
  // /dev/full opens normally, but every write to it fails with ENOSPC.
  auto writer = InstallerWriter::create("/dev/full", fresh_sha256());
  ASSERT_TRUE(writer.ok()) << writer.error();
  const std::string piece(16 * 1024, 'x');
  // The first chunk's write fails; the buffers hold a few MiB at most, so adding must fail before
  // far more than that was added.
  std::size_t added = 0;
  fw::Result<void> taken = fw::success();
  // Stops at the first refused add. The 64 MiB cap ends the loop even if adds were never refused.
  while (added < 64 * 1024 * 1024 && (taken = (*writer)->add(piece)).ok()) {
    added += piece.size();
  }
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error(), "No space left on device (os error 28)");
  // Adds keep being accepted until the buffers fill, then the stored write error is returned.
  EXPECT_LT(added, 8 * 1024 * 1024);
  // finish() reports the same stored error rather than a digest.
  const auto digest = (*writer)->finish();
  ASSERT_FALSE(digest.ok());
  EXPECT_EQ(digest.error(), "No space left on device (os error 28)");
}

// Whichever way a writer ends, it leaves no descriptor open.
TEST_F(InstallerWriterTest, EveryWayOutClosesTheFile) {
  const std::string piece = stream_of(700 * 1024);
  struct Way {
    const char* what;
    std::filesystem::path path;
    bool finish;
  };
  // Covers a normal finish, destruction without finish(), a failing write, and failed creation.
  const Way ways[] = {
      {"finished", folder_ / "finished.bin", true},
      {"dropped without finishing", folder_ / "dropped.bin", false},
      {"a write failed", "/dev/full", true},
      {"creation failed", folder_ / "missing" / "installer.bin", true},
  };
  for (const Way& way : ways) {
    const std::size_t before = open_descriptors();
    {
      auto writer = InstallerWriter::create(way.path, fresh_sha256());
      if (writer.ok()) {
        // The results are discarded on purpose; only the descriptor count matters here.
        static_cast<void>((*writer)->add(piece));
        if (way.finish)
          static_cast<void>((*writer)->finish());
      }
    }
    EXPECT_EQ(open_descriptors(), before) << way.what;
  }
  // The writer dropped without finish() still put all 700 KiB on disk.
  EXPECT_TRUE(file_text(folder_ / "dropped.bin") == piece) << "what was added is written";
}

// A thread that cannot be started ends nothing but the writer: the file is closed and deleted, a
// thread that did start is joined, and the failure is the system's text.
TEST_F(InstallerWriterTest, AThreadThatCannotStartFailsTheCreation) {
  // Fails the first start, then the second, so creation is undone both before and after one thread
  // is running.
  for (int failing : {1, 2}) {
    int starts = 0;
    const InstallerWriter::ThreadStart start_thread =
        [&](std::string name, std::size_t stack_size,
            std::function<void()> body) -> fw::Result<fw::os::Thread, fw::os::SystemError> {
      // EAGAIN appears as "Resource temporarily unavailable (os error 11)".
      if (++starts == failing)
        return fw::os::SystemError{EAGAIN};
      return fw::os::Thread::start(std::move(name), stack_size, std::move(body));
    };
    const auto path = folder_ / "installer.bin";
    const std::size_t before = open_descriptors();
    const auto writer = InstallerWriter::create(path, fresh_sha256(), start_thread);
    ASSERT_FALSE(writer.ok()) << "thread " << failing;
    EXPECT_EQ(writer.error(), "Resource temporarily unavailable (os error 11)");
    // Creation makes no further start attempt after the failing one.
    EXPECT_EQ(starts, failing);
    EXPECT_FALSE(std::filesystem::exists(path)) << "thread " << failing;
    EXPECT_EQ(open_descriptors(), before) << "thread " << failing;
  }
}

}  // namespace
}  // namespace tolvan
