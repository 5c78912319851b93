#include "native/release-update/installer_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "framework/base/os_error.h"

namespace tolvan {
namespace {

constexpr std::size_t kChunkSize = 256 * 1024;
constexpr std::size_t kChunks = 16;
constexpr std::size_t kWakeBatch = 4;
// Bytes per write call. Linux takes a larger write into larger page-cache pages, and writes of
// 256 KiB and more were measured up to four times slower per byte than writes of 64 KiB.
constexpr std::size_t kWriteSize = 64 * 1024;

// Writes all of `chunk`, going on after a partial write.
std::optional<std::string> write_whole(int fd, std::span<const char> chunk) {
  while (!chunk.empty()) {
    const ssize_t written = ::write(fd, chunk.data(), std::min(chunk.size(), kWriteSize));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fw::os_error_text(errno);
    }
    if (written == 0) {
      return "failed to write whole buffer";
    }
    chunk = chunk.subspan(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

}  // namespace

fw::Result<std::unique_ptr<InstallerWriter>> InstallerWriter::create(
    const std::filesystem::path& path) {
  auto digest = fw::digest::Sha256::create();
  if (!digest) {
    return fw::fail(digest.error());
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    return fw::fail(fw::os_error_text(errno));
  }
  return std::unique_ptr<InstallerWriter>(new InstallerWriter(fd, std::move(*digest)));
}

InstallerWriter::InstallerWriter(int fd, fw::digest::Sha256 digest)
    : fd_(fd),
      digest_(std::move(digest)),
      ring_(kChunks, kChunkSize, kWakeBatch),
      file_writer_([this] { write_chunks(); }),
      digester_([this] { digest_chunks(); }) {}

InstallerWriter::~InstallerWriter() {
  end_readers();
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

fw::Result<void> InstallerWriter::add(std::span<const char> bytes) {
  if (auto failed = failure()) {
    return fw::fail(std::move(*failed));
  }
  ring_.append(bytes);
  return fw::success();
}

fw::Result<std::string> InstallerWriter::finish() {
  end_readers();
  ::close(fd_);
  fd_ = -1;
  if (auto failed = failure()) {
    return fw::fail(std::move(*failed));
  }
  return digest_.finish_hex();
}

// After a failed write the chunks are still taken, unwritten, so that the digester and the
// receiving thread never wait for this one.
void InstallerWriter::write_chunks() {
  bool failed = false;
  while (auto chunk = ring_.next(ChunkReader::file)) {
    if (failed) {
      continue;
    }
    if (auto failure = write_whole(fd_, *chunk)) {
      std::lock_guard lock(failure_mutex_);
      failure_ = std::move(failure);
      failed = true;
    }
  }
}

void InstallerWriter::digest_chunks() {
  while (auto chunk = ring_.next(ChunkReader::digest)) {
    digest_.update(*chunk);
  }
}

std::optional<std::string> InstallerWriter::failure() {
  std::lock_guard lock(failure_mutex_);
  return failure_;
}

void InstallerWriter::end_readers() {
  if (file_writer_.joinable()) {
    ring_.close();
    file_writer_.join();
    digester_.join();
  }
}

}  // namespace tolvan
