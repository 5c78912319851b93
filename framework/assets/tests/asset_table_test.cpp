/*
 * Runs AssetTable over streams made by the real Brotli encoder. Every key must decode back to its
 * bytes and only exact keys may match. Entries must keep their order and stored bytes, damaged
 * streams must give nothing, and page hashes must follow the global ones.
 */
#include "framework/assets/asset_table.h"

#include <array>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace fw::assets {
using namespace std::string_view_literals;

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// Sizes the buffer with the encoder's worst-case bound, then shrinks it to what was written; uses
// quality 6 with the default window and mode.
std::vector<std::uint8_t> compress(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()));
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(6, BROTLI_DEFAULT_WINDOW, BROTLI_DEFAULT_MODE, data.size(),
                                    data.data(), &size, out.data()));
  out.resize(size);
  return out;
}

// A table over files made here, compressed with the real encoder.
class AssetTableTest : public ::testing::Test {
 protected:
  AssetTableTest() {
    // Highly compressible, so decoding has to grow its buffer many times over.
    std::string large(1 << 18, 'a');
    for (std::size_t i = 0; i < large.size(); i += 97) {
      large[i] = static_cast<char>('0' + i % 10);
    }
    contents_ = {bytes_of("{}"), bytes_of(""), bytes_of("<!doctype html><p>hello</p>\n"),
                 bytes_of(large)};
    for (const auto& content : contents_) {
      streams_.push_back(compress(content));
    }
    // keys_ is already sorted, as the table's constructor requires. entries_ point into streams_,
    // which must stay alive and unchanged while a table uses them.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      entries_[i] = {keys_[i], streams_[i]};
    }
  }

  static constexpr std::array<std::string_view, 4> keys_{"/data/a.json", "/empty.txt",
                                                         "/index.html", "/large.txt"};
  std::vector<std::vector<std::uint8_t>> contents_;
  std::vector<std::vector<std::uint8_t>> streams_;
  std::array<StoredAsset, 4> entries_;
};

TEST_F(AssetTableTest, EveryKeyYieldsItsFile) {
  AssetTable table(entries_, {}, {});
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    auto file = table.get(keys_[i]);
    ASSERT_TRUE(file.has_value()) << keys_[i];
    EXPECT_EQ(*file, contents_[i]) << keys_[i];
  }
}

TEST_F(AssetTableTest, OnlyTheExactKeyMatches) {
  AssetTable table(entries_, {}, {});
  // Each miss differs from a stored key by case, a slash, a trailing NUL or a missing part. The
  // empty key and prefixes of "/data/a.json" must not match either.
  constexpr std::string_view misses[] = {"index.html",
                                         "/Index.html",
                                         "/index.HTML",
                                         "/index.htm",
                                         "/index.html/",
                                         "//index.html",
                                         "/index.html\0"sv,
                                         "",
                                         "/",
                                         "/data",
                                         "/data/",
                                         "/zzz"};
  for (std::string_view key : misses) {
    EXPECT_FALSE(table.get(key).has_value()) << '"' << key << '"';
  }
}

TEST_F(AssetTableTest, ListsEntriesInKeyOrderWithStoredBytes) {
  AssetTable table(entries_, {}, {});
  auto listed = table.entries();
  ASSERT_EQ(listed.size(), keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    EXPECT_EQ(listed[i].key, keys_[i]);
    EXPECT_TRUE(std::ranges::equal(listed[i].brotli, streams_[i]));
  }
}

TEST_F(AssetTableTest, DamagedStreamYieldsNothing) {
  const auto& good = streams_[2];
  // Four broken inputs: one byte short, first byte inverted, all 0xff, and nothing at all. Each
  // must yield no file.
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> flipped = good;
  flipped[0] ^= 0xff;
  std::vector<std::uint8_t> garbage(64, 0xff);
  std::vector<std::uint8_t> empty;
  for (const auto* stream : {&truncated, &flipped, &garbage, &empty}) {
    std::array<StoredAsset, 1> entries{{{"/index.html", *stream}}};
    AssetTable table(entries, {}, {});
    EXPECT_FALSE(table.get("/index.html").has_value());
  }
}

TEST_F(AssetTableTest, PageHashesFollowTheGlobalOnes) {
  constexpr std::array<CspHash, 1> global{{{CspHash::Kind::Script, "'sha256-global'"}}};
  constexpr std::array<CspHash, 2> page{
      {{CspHash::Kind::Style, "'sha256-style'"}, {CspHash::Kind::Script, "'sha256-inline'"}}};
  const std::array<PageCspHashes, 1> pages{{{"/index.html", page}}};
  AssetTable table(entries_, global, pages);

  // Keeps only the source strings so the order can be compared; kind is checked separately.
  auto sources = [](const std::vector<CspHash>& hashes) {
    std::vector<std::string_view> out;
    for (const auto& hash : hashes) {
      out.push_back(hash.source);
    }
    return out;
  };
  EXPECT_EQ(
      sources(table.csp_hashes("/index.html")),
      (std::vector<std::string_view>{"'sha256-global'", "'sha256-style'", "'sha256-inline'"}));
  EXPECT_EQ(table.csp_hashes("/index.html")[1].kind, CspHash::Kind::Style);
  EXPECT_EQ(sources(table.csp_hashes("/large.txt")),
            (std::vector<std::string_view>{"'sha256-global'"}));
  // Page lookup is exact, so a differently cased key gets only the global hash.
  EXPECT_EQ(sources(table.csp_hashes("/Index.html")),
            (std::vector<std::string_view>{"'sha256-global'"}));
}

}  // namespace
}  // namespace fw::assets
