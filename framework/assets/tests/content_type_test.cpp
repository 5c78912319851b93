/*
 * Checks content_type_for against paths whose media type comes from the text after the last dot of
 * the final path segment, matched regardless of case, so "/.css" still counts as CSS. Unmapped,
 * empty or missing extensions, extensions on a directory, and the empty path all fall back to
 * application/octet-stream.
 */
#include "framework/assets/content_type.h"

#include <gtest/gtest.h>

namespace fw::assets {
namespace {

struct Case {
  std::string_view path;
  std::string_view type;
};

constexpr Case cases[] = {
    {"/index.html", "text/html"},
    {"/main.js", "text/javascript"},
    {"/styles.css", "text/css"},
    {"/assets/example-badge.png", "image/png"},
    {"/assets/mark.svg", "image/svg+xml"},
    {"/data/manifest.json", "application/json"},
    {"/favicon.ico", "image/x-icon"},
    {"/fonts/inter.woff2", "font/woff2"},
    {"/UPPER.PNG", "image/png"},
    {"/archive.tar.gz", "application/octet-stream"},
    {"/README", "application/octet-stream"},
    {"/folder.html/file", "application/octet-stream"},
    {"/trailing.", "application/octet-stream"},
    {"/.css", "text/css"},
    {"/index.htmlx", "application/octet-stream"},
    {"", "application/octet-stream"},
};

TEST(ContentType, GuessedFromTheExtension) {
  for (const auto& c : cases) {
    // Streaming the path into the message names the failing case, because the loop keeps checking
    // the rest.
    EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
  }
}

}  // namespace
}  // namespace fw::assets
