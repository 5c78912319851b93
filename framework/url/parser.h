#pragma once

#include <optional>
#include <string_view>

#include "framework/base/result.h"
#include "framework/url/url.h"

namespace fw::url {

// The full state machine; Url::parse runs it for every input the fast path does not take.
Result<Url> parse_with_state_machine(std::string_view input, const Url* base);

// A shortcut through https://url.spec.whatwg.org/#concept-basic-url-parser for inputs of the
// shape "scheme://host[:port][/path][?query][#fragment]", scheme not "file", all ASCII with no
// tab, newline or surrounding spaces, no user info, a host that is a plain domain, a decimal
// IPv4 address as its serializer writes it, or an opaque host; path, query and fragment are
// percent-encoded and dot segments resolved on the way. Nothing for any other input. Gives
// exactly what the state machine gives, with or without a base, for the inputs it takes.
std::optional<Url> parse_plain_url(std::string_view input);

}  // namespace fw::url
