#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fw::urlpattern {

// The code point at `index` of UTF-8 text, advancing `index` past it; an invalid sequence gives
// U+FFFD and skips its bytes.
char32_t next_code_point(std::string_view utf8, std::size_t& index);

// UTF-8 text as code points; an invalid sequence becomes U+FFFD.
std::u32string to_code_points(std::string_view utf8);

void append_utf8(std::string& out, char32_t code_point);
std::string to_utf8(std::u32string_view code_points);

// Whether `code_point` may appear in a group name (`:name`): an identifier start or `$` / `_`
// first, an identifier part, `$`, ZWNJ or ZWJ after that.
bool is_valid_name_code_point(char32_t code_point, bool first);

}  // namespace fw::urlpattern
