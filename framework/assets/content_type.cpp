/*
 * Maps the extension of a path's last segment to a MIME type from a fixed table, comparing without
 * regard to ASCII case.
 */
#include "framework/assets/content_type.h"

#include <algorithm>
#include <array>
#include <utility>

namespace fw::assets {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> known_types{{
    {"css", "text/css"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"woff2", "font/woff2"},
}};

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is the name.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  // Only the part after the last dot counts: "app.min.JS" gives "JS", which matches js. A name
  // ending in a dot gives an empty extension that matches nothing.
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos) {
    std::string_view extension = name.substr(dot + 1);
    for (const auto& [known, type] : known_types) {
      if (equals_ignoring_ascii_case(extension, known)) {
        return type;
      }
    }
  }
  return "application/octet-stream";
}

}  // namespace fw::assets
