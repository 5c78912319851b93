#pragma once

#include <string>
#include <string_view>

namespace fw::url {

bool is_valid_utf8(std::string_view bytes);

// Encoding Standard #utf-8-decode-without-bom
// Decodes as the Encoding Standard's UTF-8 decoder does and encodes again: every invalid
// sequence becomes U+FFFD, valid text is left as it is.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace fw::url
