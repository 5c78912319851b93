#include "native/release-update/installer_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "framework/base/os_error.h"

namespace tolvan {
namespace {

constexpr std::size_t kChunkSize = 1 << 20;
constexpr std::size_t kBuffers = 4;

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
    : fd_(fd), digest_(std::move(digest)) {
  for (std::size_t i = 0; i + 1 < kBuffers; ++i) {
    empty_.emplace_back().reserve(kChunkSize);
  }
  filling_.reserve(kChunkSize);
  thread_ = std::thread([this] { write_chunks(); });
}

InstallerWriter::~InstallerWriter() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

fw::Result<void> InstallerWriter::add(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = std::min(kChunkSize - filling_.size(), bytes.size());
    filling_.insert(filling_.end(), bytes.begin(), bytes.begin() + taken);
    bytes = bytes.subspan(taken);
    if (filling_.size() == kChunkSize) {
      hand_over();
    }
  }
  std::lock_guard lock(mutex_);
  if (failure_) {
    return fw::fail(*failure_);
  }
  return fw::success();
}

// Queues the filled buffer and takes an empty one, waiting for the writer to free one. After a
// failed write nothing more is queued.
void InstallerWriter::hand_over() {
  std::unique_lock lock(mutex_);
  if (failure_) {
    filling_.clear();
    return;
  }
  full_.push_back(std::move(filling_));
  changed_.notify_all();
  changed_.wait(lock, [this] { return !empty_.empty(); });
  filling_ = std::move(empty_.back());
  empty_.pop_back();
}

fw::Result<std::string> InstallerWriter::finish() {
  if (!filling_.empty()) {
    hand_over();
  }
  std::optional<std::string> failure;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_.empty() && !writing_; });
    failure = failure_;
  }
  ::close(fd_);
  fd_ = -1;
  if (failure) {
    return fw::fail(std::move(*failure));
  }
  return digest_.finish_hex();
}

void InstallerWriter::write_chunks() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return !full_.empty() || ending_; });
    if (full_.empty()) {
      return;
    }
    Buffer chunk = std::move(full_.front());
    full_.pop_front();
    writing_ = true;
    const bool failed_before = failure_.has_value();
    lock.unlock();
    std::optional<std::string> failure;
    if (!failed_before) {
      failure = write_whole(chunk);
      if (!failure) {
        digest_.update(chunk);
      }
    }
    lock.lock();
    writing_ = false;
    if (failure) {
      failure_ = std::move(failure);
    }
    chunk.clear();
    empty_.push_back(std::move(chunk));
    changed_.notify_all();
  }
}

// Writes all of `chunk`, going on after a partial write.
std::optional<std::string> InstallerWriter::write_whole(std::span<const char> chunk) {
  while (!chunk.empty()) {
    const ssize_t written = ::write(fd_, chunk.data(), chunk.size());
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

}  // namespace tolvan
