// libFuzzer target for URL Pattern construction and matching. The first line of an input is a
// constructor string, the rest a URL to match it against. Besides not crashing (and finishing
// within the per-input time limit, so a pattern that takes exponential time is a finding): test
// and exec agree, and, but for the two cases below where the normalised form reads differently,
// the normalised pattern strings compile again to the same pattern strings, and the pattern made
// from them matches the URL exactly when the original does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/url/url.h"
#include "framework/urlpattern/url_pattern.h"
#include "fuzz/fuzz_lines.h"

namespace {

using fw::urlpattern::UrlPattern;
using fw::urlpattern::UrlPatternInit;

// The dictionary form takes a protocol without one trailing ":", a search without one leading
// "?" and a hash without one leading "#": each is given back with it, so the text stays whole.
UrlPatternInit init_of(const UrlPattern& p) {
  return {p.protocol() + ":", p.username(), p.password(),     p.hostname(),
          p.port(),           p.pathname(), "?" + p.search(), "#" + p.hash()};
}

// A default port is dropped only where the protocol is written as a special scheme, so a
// pattern written "Https://h:443" keeps its "443" until its normalised "https" is given back.
bool drops_default_port(const UrlPattern& p) {
  const auto port = fw::url::default_port(p.protocol());
  return port && p.port() == std::to_string(*port);
}

// A host name "[" is read as an IPv6 pattern only when written "\[" or "{[}", which its
// normalised form drops: read again, it is a host name no URL could have.
bool loses_ipv6_reading(const UrlPattern& p) {
  return p.hostname() == "[";
}

// An empty group with a modifier ("{}?") ends the fixed text before it, so the text on each side
// is canonicalised alone; the normalised form drops the group and joins the two, which may then
// canonicalise differently ("/a/{}?./b" keeps its "./", "/a/./b" loses it).
bool splits_fixed_text(std::string_view pattern_text) {
  return pattern_text.find("{}") != std::string_view::npos;
}

bool same_strings(const UrlPattern& a, const UrlPattern& b) {
  return a.protocol() == b.protocol() && a.username() == b.username() &&
         a.password() == b.password() && a.hostname() == b.hostname() &&
         a.pathname() == b.pathname() && a.search() == b.search() && a.hash() == b.hash() &&
         (a.port() == b.port() || (drops_default_port(a) && b.port().empty()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view pattern_text = take_line(input);
  const std::string_view url = input;

  const auto pattern = UrlPattern::create(pattern_text, "https://base.example/dir/page?q#f");
  if (!pattern) {
    return 0;
  }
  const bool matched = pattern->test(url);
  const auto result = pattern->exec(url);
  if (result.has_value() != matched) {
    std::abort();
  }
  if (splits_fixed_text(pattern_text)) {
    return 0;
  }
  const auto again = UrlPattern::create(init_of(*pattern));
  if (!again && loses_ipv6_reading(*pattern)) {
    return 0;
  }
  if (!again || !same_strings(*pattern, *again) ||
      (!drops_default_port(*pattern) && again->test(url) != matched)) {
    std::abort();
  }
  return 0;
}
