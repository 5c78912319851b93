#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "framework/base/result.h"
#include "framework/digest/sha256.h"
#include "native/release-update/installer_chunk_ring.h"

namespace tolvan {

// Writes a download to a file and digests it, chunk by chunk in arrival order. The receiving
// thread only copies each piece into a chunk; one thread writes the chunks, each whole, and
// another adds the same chunks to the digest, so receiving, writing and digesting go on side by
// side. A digest is given only when every chunk was written, so it covers exactly the bytes of the
// file. Memory stays at a few fixed buffers whatever the file's size.
class InstallerWriter {
 public:
  // Creates (or truncates) `path`. Fails with the system's text.
  static fw::Result<std::unique_ptr<InstallerWriter>> create(const std::filesystem::path& path);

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
  InstallerWriter(int fd, fw::digest::Sha256 digest);
  void write_chunks();
  void digest_chunks();
  std::optional<std::string> failure();
  void end_readers();

  int fd_;
  fw::digest::Sha256 digest_;
  InstallerChunkRing ring_;
  std::mutex failure_mutex_;
  std::optional<std::string> failure_;  // of the first failed write
  std::thread file_writer_;
  std::thread digester_;
};

}  // namespace tolvan
