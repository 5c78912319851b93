/*
 * Checks the packed launch-page assets against the source files in the dist directory. It tests
 * key order, byte equality after the console origin is substituted, exact key matching, the
 * redirect script and page link, the badge's PNG header, compression ratios and the CSP script
 * hashes. It also compares the compiled-in window icon with its raw file. The build supplies
 * TOLVAN_DIST_DIR, TOLVAN_WINDOW_ICON and TOLVAN_CSP_SCRIPT_COUNT.
 */
#include "dist/launch_assets.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/endpoints.h"

namespace tolvan {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Listed in the byte order that entries() must return: "/a" before "/i" before "/m" before "/s".
constexpr std::string_view keys[] = {"/assets/tolvansupport-badge.png", "/index.html", "/main.js",
                                     "/styles.css"};

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  // A file that cannot be opened records a test failure and yields no bytes, so the comparison
  // that follows fails too.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string text_of(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The file as the build serves it: the source in dist/ with the console origin filled in.
Bytes served_source(std::string_view key) {
  std::string text = text_of(read_file(TOLVAN_DIST_DIR + std::string(key)));
  const std::string placeholder = "@TOLVAN_CONSOLE_ORIGIN@";
  // The search starts again from the beginning after each replacement, so every placeholder
  // occurrence is filled in.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
    text.replace(at, placeholder.size(), console_origin);
  }
  return {text.begin(), text.end()};
}

// PNG stores integers big-endian. For example, bytes 00 00 02 00 read as 512.
std::uint32_t big_endian(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

TEST(LaunchAssets, HoldsTheFourFilesInKeyOrder) {
  auto entries = embedded_assets().entries();
  ASSERT_EQ(entries.size(), std::size(keys));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].key, keys[i]);
  }
}

TEST(LaunchAssets, EveryFileRoundTripsByteForByte) {
  auto table = embedded_assets();
  for (std::string_view key : keys) {
    auto file = table.get(key);
    ASSERT_TRUE(file.has_value()) << key;
    EXPECT_EQ(*file, served_source(key)) << key;
  }
}

TEST(LaunchAssets, OnlyExactKeysMatch) {
  auto table = embedded_assets();
  for (std::string_view key : keys) {
    std::string without_slash(key.substr(1));
    std::string capital_first(key);
    // Upper-casing by subtracting 'a' assumes a lowercase letter. Each key's second and last
    // characters are lowercase letters, so "/index.html" yields "/Index.html" and "/index.htmL".
    capital_first[1] = static_cast<char>(capital_first[1] - 'a' + 'A');
    std::string capital_extension(key);
    capital_extension.back() = static_cast<char>(capital_extension.back() - 'a' + 'A');
    for (const auto& wrong : {without_slash, capital_first, capital_extension}) {
      EXPECT_FALSE(table.get(wrong).has_value()) << wrong;
    }
  }
}

TEST(LaunchAssets, ScriptReplacesThePageWithTheConsole) {
  auto script = embedded_assets().get("/main.js");
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(text_of(*script), "const technicianWorkspaceOrigin = \"" + std::string(console_origin) +
                                  "\";\nwindow.location.replace(technicianWorkspaceOrigin);\n");

  auto page = embedded_assets().get("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_NE(text_of(*page).find("<a href=\"" + std::string(console_origin) + "/\">"),
            std::string::npos);
  // No '@' left in the page means every placeholder was substituted.
  EXPECT_EQ(text_of(*page).find('@'), std::string::npos);
}

TEST(LaunchAssets, BadgeIsA512SquareRgbaPngWithoutInterlacing) {
  auto badge = embedded_assets().get("/assets/tolvansupport-badge.png");
  ASSERT_TRUE(badge.has_value());
  // 33 bytes cover the 8-byte signature, the 4-byte length, the 4-byte type, the 13 IHDR data
  // bytes and the 4-byte CRC.
  ASSERT_GE(badge->size(), 33u);
  const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), badge->begin()));
  EXPECT_EQ(big_endian(*badge, 8), 13u);  // IHDR comes first, 13 bytes long
  EXPECT_EQ(text_of(Bytes(badge->begin() + 12, badge->begin() + 16)), "IHDR");
  // Width is at offset 16 and height at offset 20, right after the chunk type.
  EXPECT_EQ(big_endian(*badge, 16), 512u);
  EXPECT_EQ(big_endian(*badge, 20), 512u);
  EXPECT_EQ((*badge)[24], 8);  // bits per channel
  EXPECT_EQ((*badge)[25], 6);  // colour type: RGBA
  EXPECT_EQ((*badge)[28], 0);  // no interlacing
}

TEST(LaunchAssets, TextFilesShrinkToAtMost72Percent) {
  auto table = embedded_assets();
  for (const auto& entry : table.entries()) {
    double size = static_cast<double>(table.get(entry.key)->size());
    // The stored Brotli size is given as a percentage of the raw size. The PNG is exempt from the
    // limit because it is already compressed.
    double percent = 100.0 * static_cast<double>(entry.brotli.size()) / size;
    std::printf("%-32s %7.0f bytes -> %7zu stored (%.1f %%)\n", std::string(entry.key).c_str(),
                size, entry.brotli.size(), percent);
    if (!entry.key.ends_with(".png")) {
      EXPECT_LE(percent, 72.0) << entry.key;
    }
  }
}

TEST(LaunchAssets, OnlyTheGlobalScriptHashesApplyToEachPage) {
  auto table = embedded_assets();
  // An empty key returns the hashes that apply to every page. Each key must return the same list
  // in the same order, so no page has hashes of its own.
  auto global = table.csp_hashes("");
  EXPECT_EQ(global.size(), std::size_t{TOLVAN_CSP_SCRIPT_COUNT});
  for (const auto& hash : global) {
    EXPECT_EQ(hash.kind, fw::assets::CspHash::Kind::Script);
    // 53 characters is "'sha256-" (8), 44 Base64 characters for a 32-byte digest ending in '=',
    // and a closing quote.
    EXPECT_EQ(hash.source.size(), 53u) << hash.source;
    EXPECT_TRUE(hash.source.starts_with("'sha256-") && hash.source.ends_with("='")) << hash.source;
  }
  for (std::string_view key : keys) {
    auto hashes = table.csp_hashes(key);
    ASSERT_EQ(hashes.size(), global.size()) << key;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      EXPECT_EQ(hashes[i].source, global[i].source);
    }
  }
}

TEST(WindowIcon, IsTheCompiledIn256SquareRgbaImage) {
  auto icon = default_window_icon();
  EXPECT_EQ(icon.width, 256u);
  EXPECT_EQ(icon.height, 256u);
  Bytes expected = read_file(TOLVAN_WINDOW_ICON);
  // 262,144 bytes is 256 × 256 pixels × 4 RGBA bytes.
  ASSERT_EQ(expected.size(), 262'144u);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), icon.rgba));
  EXPECT_EQ(default_window_icon().rgba, icon.rgba);  // referenced in place, not copied
}

}  // namespace
}  // namespace tolvan
