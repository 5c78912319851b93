#pragma once

#include <optional>
#include <string_view>

#include "framework/base/result.h"
#include "framework/url/url.h"

namespace fw::url {

// The full state machine; Url::parse runs it for every input the fast path does not take.
Result<Url> parse_with_state_machine(std::string_view input, const Url* base);

// Inputs of the plain shape "scheme://host[:port][/path][?query][#fragment]", scheme not
// "file", whose parts need no percent-encoding, dot-segment removal, IDNA or IPv4 reading, with
// no user info and no surrounding spaces; nothing for any other input. Gives exactly what the
// state machine gives, with or without a base, for the inputs it takes.
std::optional<Url> parse_plain_url(std::string_view input);

}  // namespace fw::url
