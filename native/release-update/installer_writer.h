#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "framework/base/result.h"
#include "framework/digest/sha256.h"

namespace tolvan {

// Writes a download to a file and digests it, chunk by chunk in arrival order, on a thread of its
// own: each chunk is written whole and then added to the digest, so the digest covers exactly the
// bytes written. Receiving goes on while earlier chunks are written; memory stays at a few fixed
// buffers whatever the file's size.
class InstallerWriter {
 public:
  // Creates (or truncates) `path`. Fails with the system's text.
  static fw::Result<std::unique_ptr<InstallerWriter>> create(const std::filesystem::path& path);

  InstallerWriter(const InstallerWriter&) = delete;
  InstallerWriter& operator=(const InstallerWriter&) = delete;
  // Waits for the writing thread.
  ~InstallerWriter();

  // Takes a copy of `bytes`; waits only while every buffer is still being written. Fails once a
  // write has failed, with that write's text.
  fw::Result<void> add(std::span<const char> bytes);

  // Writes what is left, closes the file and gives the digest of its bytes as lowercase hex, or
  // the text of the first failed write.
  fw::Result<std::string> finish();

 private:
  using Buffer = std::vector<char>;

  InstallerWriter(int fd, fw::digest::Sha256 digest);
  void hand_over();
  void write_chunks();
  std::optional<std::string> write_whole(std::span<const char> chunk);

  int fd_;
  fw::digest::Sha256 digest_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Buffer> full_;    // waiting to be written, in order
  std::vector<Buffer> empty_;  // ready to be filled
  Buffer filling_;
  bool writing_ = false;  // the writer holds a chunk taken from full_
  bool ending_ = false;
  std::optional<std::string> failure_;
  std::thread thread_;
};

}  // namespace tolvan
