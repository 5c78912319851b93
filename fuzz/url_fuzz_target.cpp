// libFuzzer target for the URL parser and the application/x-www-form-urlencoded parser.
// Besides not crashing, a parsed URL must serialize to text that parses back to itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "framework/url/parser.h"
#include "framework/url/tests/same_components.h"
#include "framework/url/url.h"

namespace {

using fw::url::Url;

const Url& base_of(std::string_view text) {
  // Bases are parsed once; the fuzzer calls in on one thread.
  static const Url* const special = new Url(Url::parse("https://h.example:8443/a/b?q#f").value());
  static const Url* const file = new Url(Url::parse("file:///C:/dir/file").value());
  static const Url* const custom = new Url(Url::parse("tolvansupport://auth/callback?x").value());
  static const Url* const opaque = new Url(Url::parse("mailto:someone@example").value());
  if (text == "special") {
    return *special;
  }
  if (text == "file") {
    return *file;
  }
  if (text == "custom") {
    return *custom;
  }
  return *opaque;
}

void check(const Url& url) {
  // Every accessor stays inside the serialization.
  volatile std::size_t sink = url.scheme().size() + url.username().size() + url.password().size() +
                              url.hostname().size() + url.host().size() + url.path().size() +
                              url.search().size() + url.hash().size() + url.origin().size();
  (void)sink;
  (void)url.port_or_default();
  const fw::Result<Url> again = Url::parse(url.href());
  if (!again.ok() || again->href() != url.href()) {
    std::abort();
  }
}

// Parses `input` as Url::parse does, aborting unless the state machine from the start agrees.
fw::Result<Url> parse_checked(std::string_view input, const Url* base) {
  fw::Result<Url> url = Url::parse(input, base);
  const fw::Result<Url> full = fw::url::parse_with_state_machine(input, base);
  if (url.ok() != full.ok() || (url.ok() && !same_components(*url, *full))) {
    std::abort();
  }
  return url;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The fast path must agree with the state machine on every input it takes, whatever the base.
  if (const std::optional<Url> plain = fw::url::parse_plain_url(input)) {
    const fw::Result<Url> full = fw::url::parse_with_state_machine(input, nullptr);
    if (!full.ok() || !same_components(*plain, *full)) {
      std::abort();
    }
    for (std::string_view base : {"special", "file", "custom", "opaque"}) {
      const fw::Result<Url> with_base = fw::url::parse_with_state_machine(input, &base_of(base));
      if (!with_base.ok() || !same_components(*plain, *with_base)) {
        std::abort();
      }
    }
  }
  // Url::parse (fast path, or the state machine from where it stopped, or from the start) gives
  // what the state machine gives from the start.
  if (const fw::Result<Url> url = parse_checked(input, nullptr); url.ok()) {
    check(*url);
  }
  for (std::string_view base : {"special", "file", "custom", "opaque"}) {
    if (const fw::Result<Url> url = parse_checked(input, &base_of(base)); url.ok()) {
      check(*url);
    }
  }
  volatile std::size_t pairs = fw::url::parse_form_urlencoded(input).size();
  (void)pairs;
  return 0;
}
