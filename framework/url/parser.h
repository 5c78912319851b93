#pragma once

#include <optional>
#include <string_view>

#include "framework/base/result.h"
#include "framework/url/url.h"

namespace fw::url {

// The full state machine; Url::parse runs it for every input the fast path does not take.
Result<Url> parse_with_state_machine(std::string_view input, const Url* base);

// Inputs of the plain shape "http(s)://host[:port][/path][?query][#fragment]" whose parts
// need no percent-encoding, dot-segment removal, IDNA or IPv4 reading; nothing for any other
// input. Gives exactly what the state machine gives for the inputs it takes.
std::optional<Url> parse_plain_http_url(std::string_view input);

}  // namespace fw::url
