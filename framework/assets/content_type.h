#pragma once

#include <string_view>

namespace fw::assets {

// The MIME type the web view is given for an embedded file, guessed from the extension of the
// last path segment (ASCII letters in any case); application/octet-stream when unknown.
std::string_view content_type_for(std::string_view path);

}  // namespace fw::assets
