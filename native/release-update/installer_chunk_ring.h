#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace tolvan {

// The two threads that read every chunk of a download.
enum class ChunkReader : std::size_t { file, digest };

// A fixed set of buffers that carries a byte stream from one filling thread to the two chunk
// readers. Each reader gets every chunk, in the order filled, and the two read the same chunk at
// the same time; a buffer is filled again only after both are done with it. Memory stays at
// `count` buffers of `size` bytes whatever the stream's length.
//
// A thread that has to wait sleeps until `batch` chunks are ready for it, or free, or the stream
// has ended, so that the threads wake once per batch rather than per chunk. The batch is held to
// half of `count` at most: a reader asleep with fewer than a batch ready then still leaves the
// filling thread a batch of free buffers, and neither waits for the other for ever.
class InstallerChunkRing {
 public:
  InstallerChunkRing(std::size_t count, std::size_t size, std::size_t batch);

  InstallerChunkRing(const InstallerChunkRing&) = delete;
  InstallerChunkRing& operator=(const InstallerChunkRing&) = delete;

  // Filling thread: copies `bytes` in, handing each chunk on as it becomes full; waits while
  // every buffer is still being read.
  void append(std::span<const char> bytes);
  // Filling thread: hands on the last, partly filled chunk and ends the stream.
  void close();

  // Reader thread: releases the chunk `reader` had, then waits for its next one. Empty once the
  // stream has ended and every chunk was read.
  std::optional<std::span<const char>> next(ChunkReader reader);

 private:
  static constexpr std::size_t kReaders = 2;

  std::vector<char>& free_buffer();
  void hand_on();
  std::size_t free_buffers() const;  // under the lock

  const std::size_t size_;
  const std::size_t batch_;
  std::vector<std::vector<char>> buffers_;
  std::vector<char>* filling_ = nullptr;  // touched by the filling thread only

  std::mutex mutex_;
  std::condition_variable handed_on_;           // a chunk is ready, or the stream has ended
  std::condition_variable released_;            // a reader is done with a chunk
  std::uint64_t handed_ = 0;                    // chunks handed on so far
  std::array<std::uint64_t, kReaders> done_{};  // chunks each reader is done with
  std::array<bool, kReaders> holding_{};        // the reader holds chunk done_[reader]
  bool closed_ = false;
};

}  // namespace tolvan
