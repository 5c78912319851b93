#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "framework/base/result.h"
#include "framework/url/url.h"

namespace fw::url {

// The full state machine, from the start of the input.
Result<Url> parse_with_state_machine(std::string_view input, const Url* base);

// What the fast path had read when it gave up only in the path, query or fragment.
struct PlainStop {
  std::size_t tail_at = 0;  // where the path starts; 0 when it gave up before
  std::size_t scheme_end = 0;
  std::size_t host_start = 0;
  std::size_t host_end = 0;
  HostKind host_kind = HostKind::Empty;
  int port = -1;  // -1 when there is none (or it is the default)
};

// A shortcut through URL Standard #concept-basic-url-parser for inputs of the
// shape "scheme://host[:port][/path][?query][#fragment]" (or "file:///path"), all ASCII with no
// tab, newline or surrounding spaces, no user info, a host that is a plain domain, a decimal
// IPv4 address as its serializer writes it, or an opaque host; path, query and fragment are
// percent-encoded and dot segments resolved on the way. Nothing for any other input, with
// `stop` (if given) filled in when only the path, query or fragment stopped it. Gives exactly
// what the state machine gives, with or without a base, for the inputs it takes.
std::optional<Url> parse_plain_url(std::string_view input, PlainStop* stop = nullptr);

// The state machine from the path start state on, after what `stop` says was read. Only for
// inputs its first steps leave unchanged: no tab or newline, valid UTF-8. The base does not
// matter once the authority is read.
Result<Url> finish_with_state_machine(std::string_view input, const PlainStop& stop);

}  // namespace fw::url
