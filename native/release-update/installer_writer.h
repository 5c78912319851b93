#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "framework/base/result.h"
#include "framework/digest/sha256.h"
#include "framework/os/files.h"
#include "framework/os/thread.h"
#include "native/release-update/installer_chunk_ring.h"

namespace tolvan {

// Writes a download to a file and digests it, chunk by chunk in arrival order. The receiving
// thread only copies each piece into a chunk; one thread writes the chunks, each whole, and
// another adds the same chunks to the digest, so receiving, writing and digesting go on side by
// side. A digest is given only when every chunk was written, so it covers exactly the bytes of the
// file. Memory stays at a few fixed buffers whatever the file's size.
class InstallerWriter {
 public:
  // How the writer starts its two threads: fw::os::Thread::start, unless a test stands in.
  using ThreadStart = std::function<fw::Result<fw::os::Thread, fw::os::SystemError>(
      std::string name, std::size_t stack_size, std::function<void()> body)>;

  // Creates (or truncates) `path` and starts the threads that write it and feed `digest`. Fails
  // with the system's text; when a thread cannot be started the file is closed and deleted.
  static fw::Result<std::unique_ptr<InstallerWriter>> create(
      const std::filesystem::path& path, fw::digest::Sha256 digest,
      const ThreadStart& start_thread = fw::os::Thread::start);

  InstallerWriter(const InstallerWriter&) = delete;
  InstallerWriter& operator=(const InstallerWriter&) = delete;
  // Writes what was added, without a digest, if finish() was not called.
  ~InstallerWriter();

  // Takes a copy of `bytes`; waits only while every buffer is still being written or digested.
  // Fails once a write has failed, with that write's text.
  fw::Result<void> add(std::span<const char> bytes);

  // Writes what is left, closes the file and gives the digest of its bytes as lowercase hex, or
  // the text of the first failed write.
  fw::Result<std::string> finish();

 private:
  InstallerWriter(fw::os::OutputFile file, fw::digest::Sha256 digest);
  fw::Result<void> start_readers(const ThreadStart& start_thread);
  void write_chunks();
  void digest_chunks();
  std::optional<std::string> failure();
  void end_readers();

  fw::os::OutputFile file_;
  fw::digest::Sha256 digest_;
  InstallerChunkRing ring_;
  std::mutex failure_mutex_;
  std::optional<std::string> failure_;  // of the first failed write
  // Joined by end_readers(), after the ring is closed, and at the latest when they go, before
  // the members above that they use.
  fw::os::Thread file_writer_;
  fw::os::Thread digester_;
};

}  // namespace tolvan
