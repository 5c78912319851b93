/*
 * Runs the ring on counters under one mutex: `handed_` counts chunks filled, `done_` counts chunks
 * each reader has released, and chunk n lives in buffer n modulo `count`. The filling thread
 * copies bytes without the lock and takes it only to claim a buffer or hand one on. A reader keeps
 * its chunk between one call to `next` and the following one.
 */
#include "native/release-update/installer_chunk_ring.h"

#include <algorithm>

namespace tolvan {

InstallerChunkRing::InstallerChunkRing(std::size_t count, std::size_t size, std::size_t batch)
    : size_(size), batch_(std::max<std::size_t>(1, std::min(batch, count / 2))), buffers_(count) {
  for (std::vector<char>& buffer : buffers_) {
    buffer.reserve(size);
  }
}

void InstallerChunkRing::append(std::span<const char> bytes) {
  while (!bytes.empty()) {
    if (filling_ == nullptr) {
      filling_ = &free_buffer();
    }
    // Takes only what fits in the chunk: with 256 KiB chunks, 100 KiB of room and 300 KiB given,
    // 100 KiB go in and the loop continues with 200 KiB in a new buffer.
    const std::size_t taken = std::min(size_ - filling_->size(), bytes.size());
    filling_->insert(filling_->end(), bytes.begin(), bytes.begin() + taken);
    bytes = bytes.subspan(taken);
    if (filling_->size() == size_) {
      hand_on();
    }
  }
}

void InstallerChunkRing::close() {
  if (filling_ != nullptr && !filling_->empty()) {
    hand_on();
  }
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  handed_on_.notify_all();
}

std::optional<std::span<const char>> InstallerChunkRing::next(ChunkReader reader) {
  const auto index = static_cast<std::size_t>(reader);
  std::unique_lock lock(mutex_);
  if (holding_[index]) {
    holding_[index] = false;
    ++done_[index];
    // Notifies only when the free count reaches exactly `batch_`, the count the filling thread
    // waits for, so it is woken once per batch rather than per chunk.
    if (free_buffers() == batch_) {
      released_.notify_one();
    }
  }
  if (handed_ == done_[index]) {
    handed_on_.wait(lock, [&] { return handed_ - done_[index] >= batch_ || closed_; });
    // Woken with still no new chunk, the only way out of the wait was `closed_`, so the stream is
    // over for this reader.
    if (handed_ == done_[index]) {
      return std::nullopt;
    }
  }
  holding_[index] = true;
  return std::span<const char>(buffers_[done_[index] % buffers_.size()]);
}

// The buffer of the chunk after the last one handed on, once both readers are done with what it
// held before.
std::vector<char>& InstallerChunkRing::free_buffer() {
  std::unique_lock lock(mutex_);
  // The filling thread waits only when no buffer is free, but then sleeps until a whole batch is
  // free.
  if (free_buffers() == 0) {
    released_.wait(lock, [this] { return free_buffers() >= batch_; });
  }
  std::vector<char>& buffer = buffers_[handed_ % buffers_.size()];
  buffer.clear();
  return buffer;
}

void InstallerChunkRing::hand_on() {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    ++handed_;
    wake = std::any_of(done_.begin(), done_.end(),
                       [this](std::uint64_t done) { return handed_ - done == batch_; });
  }
  filling_ = nullptr;
  if (wake) {
    handed_on_.notify_all();
  }
}

std::size_t InstallerChunkRing::free_buffers() const {
  // The slower reader sets how many buffers are busy. With count 16, handed 20 and done {18, 5},
  // 15 chunks are still held, leaving 1 free.
  return buffers_.size() - (handed_ - *std::min_element(done_.begin(), done_.end()));
}

}  // namespace tolvan
