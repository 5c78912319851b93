// Checks tools/pack-assets on a folder made by the build (see dist/CMakeLists.txt).

#include <gtest/gtest.h>

#include "framework/assets/asset_table.h"

namespace pack_assets_fixture {
// Declared here and defined in the source that pack-assets generates for the fixture folder.
fw::assets::AssetTable table();
}

namespace {

// A missing asset shows as "(nothing)", so it cannot be mistaken for an empty one.
std::string text(const std::optional<std::vector<std::uint8_t>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(nothing)";
}

TEST(PackAssets, KeysAreSlashRootedPathsInByteOrder) {
  auto table = pack_assets_fixture::table();
  std::vector<std::string_view> keys;
  for (const auto& entry : table.entries()) {
    keys.push_back(entry.key);
  }
  // Byte order puts "/A.txt" first because 'A' (0x41) is below 'a' (0x61). The nested file falls
  // between by its first letter, and the empty file still gets a key.
  EXPECT_EQ(keys, (std::vector<std::string_view>{"/A.txt", "/a/z.txt", "/b.txt", "/empty"}));
  EXPECT_EQ(text(table.get("/a/z.txt")), "nested\n");
  EXPECT_EQ(text(table.get("/b.txt")), "second\n");
  EXPECT_EQ(text(table.get("/empty")), "");
}

TEST(PackAssets, ScriptHashIsTheQuotedSha256Source) {
  // The single hash is the global one added by --csp-script; "/b.txt" itself holds "second\n".
  auto hashes = pack_assets_fixture::table().csp_hashes("/b.txt");
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0].kind, fw::assets::CspHash::Kind::Script);
  // SHA-256 of "window.__fixture = 1;\n"
  EXPECT_EQ(hashes[0].source, "'sha256-DHlUwdQstTxmS+3v6mqBo/1I+dcr/0Dyi4W1iLSlUBM='");
}

}  // namespace
