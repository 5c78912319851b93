/*
 * Splits form-encoded text into name/value pairs. Pieces between "&" split at their first "=", and
 * each half goes through decode_form_component. A piece with no "=" becomes a name with an empty
 * value.
 */
#include <algorithm>

#include "framework/url/percent_encoding.h"
#include "framework/url/url.h"
#include "framework/url/utf8.h"

namespace fw::url {
namespace {

// "+" reads as a space, then percent-escapes are decoded and the bytes read as UTF-8.
std::string decode_form_component(std::string_view text) {
  std::string spaced(text);
  // Replacing before decoding leaves an escaped "%2B" as a literal plus, since only raw "+" bytes
  // become spaces.
  std::replace(spaced.begin(), spaced.end(), '+', ' ');
  return replace_invalid_utf8(percent_decode(spaced));
}

}  // namespace

// URL Standard #concept-urlencoded-parser
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!input.empty()) {
    const std::size_t amp = input.find('&');
    const std::string_view piece = input.substr(0, amp);
    input = amp == std::string_view::npos ? std::string_view() : input.substr(amp + 1);
    // Empty pieces, as from "a&&b" or a trailing "&", yield no pair.
    if (piece.empty()) {
      continue;
    }
    const std::size_t eq = piece.find('=');
    const std::string_view name = piece.substr(0, eq);
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    pairs.emplace_back(decode_form_component(name), decode_form_component(value));
  }
  return pairs;
}

}  // namespace fw::url
