/*
 * Joins an output file, a SHA-256 digest and a ring of 16 buffers of 256 KiB with two threads that
 * each read every chunk, one writing it to the file and one hashing it. The receiving thread calls
 * `add` for each piece, then `finish` once. `finish` closes the ring, joins both threads and
 * closes the file, and only then reads the recorded write failure or the digest.
 */
#include "native/release-update/installer_writer.h"

#include <cstddef>
#include <utility>

#include "framework/os/os_error.h"

namespace tolvan {
namespace {

constexpr std::size_t kChunkSize = 256 * 1024;
constexpr std::size_t kChunks = 16;
// A batch of 4 stays within half of the 16 chunks, so the ring keeps it as given.
constexpr std::size_t kWakeBatch = 4;

}  // namespace

fw::Result<std::unique_ptr<InstallerWriter>> InstallerWriter::create(
    const std::filesystem::path& path, fw::digest::Sha256 digest, const ThreadStart& start_thread) {
  FW_TRY(fw::os::OutputFile file, fw::os::OutputFile::create(path));
  std::unique_ptr<InstallerWriter> writer(new InstallerWriter(std::move(file), std::move(digest)));
  // When a thread fails to start, resetting the writer runs the destructor, which closes the ring
  // and joins whichever thread did start, before the file is deleted.
  if (auto started = writer->start_readers(start_thread); !started) {
    // Ends the thread that did start and closes the file, which is then no longer wanted.
    writer.reset();
    fw::os::remove_file_quietly(path);
    return std::move(started).take_error();
  }
  return writer;
}

InstallerWriter::InstallerWriter(fw::os::OutputFile file, fw::digest::Sha256 digest)
    : file_(std::move(file)), digest_(std::move(digest)), ring_(kChunks, kChunkSize, kWakeBatch) {}

InstallerWriter::~InstallerWriter() {
  end_readers();
}

fw::Result<void> InstallerWriter::start_readers(const ThreadStart& start_thread) {
  const auto start = [&](fw::os::Thread& thread, const char* name,
                         std::function<void()> body) -> fw::Result<void> {
    auto started = start_thread(name, 0, std::move(body));
    if (!started)
      return fw::os::fail_with(started.error());
    thread = std::move(started).value();
    return fw::success();
  };
  // If the writing thread fails to start, the digester is never started.
  FW_CHECK(start(file_writer_, "installer-write", [this] { write_chunks(); }));
  return start(digester_, "installer-hash", [this] { digest_chunks(); });
}

fw::Result<void> InstallerWriter::add(std::span<const char> bytes) {
  // A write failure is seen only on the next call to `add`, so a few more pieces may be copied in
  // after it.
  if (auto failed = failure()) {
    return fw::fail(std::move(*failed));
  }
  ring_.append(bytes);
  return fw::success();
}

fw::Result<std::string> InstallerWriter::finish() {
  // Joining both readers first makes every chunk written and hashed before the file is closed and
  // the digest is read.
  end_readers();
  file_.close();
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
    // Chunks are still released after a failure, so the ring keeps moving and neither `add` nor
    // the digester waits for ever.
    if (failed) {
      continue;
    }
    if (auto written = file_.write_all(*chunk); !written) {
      std::lock_guard lock(failure_mutex_);
      failure_ = written.error();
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
  // Skipped when neither thread is joinable, as when neither was started.
  if (file_writer_.joinable() || digester_.joinable()) {
    ring_.close();
    file_writer_.join();
    digester_.join();
  }
}

}  // namespace tolvan
