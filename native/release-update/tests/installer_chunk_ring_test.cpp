/*
 * Checks that InstallerChunkRing delivers one appended stream to both readers, file and digest,
 * each on its own thread, complete and in order. The cases cover several ring shapes, batch sizes
 * and append piece sizes.
 */
#include "native/release-update/installer_chunk_ring.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace tolvan {
namespace {

// Reads until next() yields nothing. Every case expects this to happen only after close() and all
// bytes.
std::string read_all(InstallerChunkRing& ring, ChunkReader reader) {
  std::string bytes;
  while (auto chunk = ring.next(reader)) {
    bytes.append(chunk->data(), chunk->size());
  }
  return bytes;
}

TEST(InstallerChunkRing, BothReadersGetTheWholeStreamInOrder) {
  struct Case {
    std::size_t count, size, batch;
    std::size_t length, piece;
  };
  // The cases include an empty stream and pieces larger than a chunk, such as 13-byte pieces into
  // 5-byte chunks.
  const Case cases[] = {
      {1, 1, 1, 100, 1}, {2, 3, 2, 1000, 7},       {3, 4, 2, 1000, 5}, {4, 8, 4, 3, 2},
      {4, 8, 4, 0, 1},   {16, 64, 4, 100000, 100}, {2, 5, 1, 999, 13},
  };
  for (const Case& c : cases) {
    std::string stream(c.length, '\0');
    for (std::size_t i = 0; i < stream.size(); ++i) {
      // The i / 251 term breaks the 256-byte period that i * 7 alone would have.
      stream[i] = static_cast<char>(i * 7 + i / 251);
    }
    InstallerChunkRing ring(c.count, c.size, c.batch);
    std::string to_file, to_digest;
    std::thread file([&] { to_file = read_all(ring, ChunkReader::file); });
    std::thread digest([&] { to_digest = read_all(ring, ChunkReader::digest); });
    for (std::size_t at = 0; at < stream.size(); at += c.piece) {
      ring.append(std::string_view(stream).substr(at, c.piece));
    }
    // Without close() the readers would never see the end, and the joins would wait forever.
    ring.close();
    file.join();
    digest.join();
    EXPECT_TRUE(to_file == stream) << c.count << " x " << c.size << " batch " << c.batch;
    EXPECT_TRUE(to_digest == stream) << c.count << " x " << c.size << " batch " << c.batch;
  }
}

}  // namespace
}  // namespace tolvan
