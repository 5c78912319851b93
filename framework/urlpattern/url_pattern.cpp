/*
 * Builds a URL pattern from a constructor string or a dictionary, and matches URLs against it.
 * Creation fills each absent component with "*", drops a special scheme's default port, and
 * compiles eight components into fixed slots. The accessors, Parts and exec_parts all use that
 * same slot order. Matching turns a string, a dictionary or a parsed URL into eight string views
 * and checks each against its component, stopping at the first that fails. Input that does not
 * parse or process matches nothing rather than failing.
 */
#include "framework/urlpattern/url_pattern.h"

#include "framework/url/scheme.h"
#include "framework/urlpattern/canonicalize.h"
#include "framework/urlpattern/constructor_string.h"
#include "framework/urlpattern/process_init.h"

namespace fw::urlpattern {
namespace {

// URL Pattern Standard #hostname-pattern-is-an-ipv6-address
bool is_ipv6_hostname_pattern(std::string_view input) {
  // The "{" and "\" forms need a following "[". So "[::1]" and "\[::1]" count, while a single "["
  // does not.
  if (input.size() < 2)
    return false;
  return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

bool is_default_port(std::string_view protocol, std::string_view port) {
  const auto default_port = url::default_port(protocol);
  // Compares text: port "443" under a scheme whose default is 443 matches, but "0443" does not.
  return default_port && port == std::to_string(*default_port);
}

}  // namespace

// URL Pattern Standard #url-pattern-create
Result<UrlPattern> UrlPattern::create(std::string_view input,
                                      std::optional<std::string_view> base_url,
                                      UrlPatternOptions options) {
  FW_TRY(UrlPatternInit init, parse_constructor_string(input));
  // Without a base URL, the string must name a protocol itself; a relative pattern cannot be
  // created.
  if (!base_url && !init.protocol) {
    return fail("invalid URL pattern: a relative pattern `" + std::string(input) +
                "` needs a base URL");
  }
  if (base_url)
    init.base_url = std::string(*base_url);
  return create(init, options);
}

// URL Pattern Standard #url-pattern-create
Result<UrlPattern> UrlPattern::create(const UrlPatternInit& init, UrlPatternOptions options) {
  FW_TRY(UrlPatternInit processed, process_init(init, InitType::Pattern));
  for (auto* component :
       {&processed.protocol, &processed.username, &processed.password, &processed.hostname,
        &processed.port, &processed.pathname, &processed.search, &processed.hash}) {
    // An absent component matches anything, so a pattern naming only a hostname accepts every
    // protocol, path and so on.
    if (!*component)
      *component = "*";
  }
  if (url::is_special_scheme(*processed.protocol) &&
      is_default_port(*processed.protocol, *processed.port)) {
    processed.port = "";
  }
  // plain keeps matching case-sensitive. with_case carries ignore_case, which reaches only the
  // pathname, search and hash.
  const Options plain = default_options();
  Options with_case = default_options();
  with_case.ignore_case = options.ignore_case;
  UrlPattern pattern;
  auto& c = pattern.components_;
  FW_TRY(c[0], Component::compile(*processed.protocol, canonicalize_protocol, plain));
  FW_TRY(c[1], Component::compile(*processed.username, canonicalize_username, plain));
  FW_TRY(c[2], Component::compile(*processed.password, canonicalize_password, plain));
  // A bracketed hostname is canonicalised as an IPv6 address; both branches use the hostname
  // options.
  if (is_ipv6_hostname_pattern(*processed.hostname)) {
    FW_TRY(c[3],
           Component::compile(*processed.hostname, canonicalize_ipv6_hostname, hostname_options()));
  } else {
    FW_TRY(c[3],
           Component::compile(*processed.hostname, canonicalize_hostname, hostname_options()));
  }
  FW_TRY(c[4], Component::compile(*processed.port, canonicalize_port_pattern, plain));
  // Hierarchical paths are split at "/"; opaque ones are plain text.
  if (matches_special_scheme(c[0])) {
    Options path = pathname_options();
    path.ignore_case = options.ignore_case;
    FW_TRY(c[5], Component::compile(*processed.pathname, canonicalize_pathname, path));
  } else {
    FW_TRY(c[5], Component::compile(*processed.pathname, canonicalize_opaque_pathname, with_case));
  }
  FW_TRY(c[6], Component::compile(*processed.search, canonicalize_search, with_case));
  FW_TRY(c[7], Component::compile(*processed.hash, canonicalize_hash, with_case));
  return pattern;
}

// URL Pattern Standard #url-pattern-has-regexp-groups
bool UrlPattern::has_regexp_groups() const {
  for (const Component& component : components_) {
    if (component.has_regexp_groups())
      return true;
  }
  return false;
}

// URL Pattern Standard #url-pattern-match
std::optional<url::Url> UrlPattern::parse_input(std::string_view input,
                                                std::optional<std::string_view> base_url) {
  std::optional<url::Url> base;
  if (base_url) {
    // A base that does not parse leaves the input unmatched, just as an unparsable input does.
    auto parsed = url::Url::parse(*base_url);
    if (!parsed)
      return std::nullopt;
    base = std::move(parsed).value();
  }
  auto url = url::Url::parse(input, base ? &*base : nullptr);
  if (!url)
    return std::nullopt;
  return std::move(url).value();
}

UrlPattern::Parts UrlPattern::parts_of(const UrlPatternInit& p) {
  // Dereferences every component, so each optional in the processed dictionary must be set.
  return Parts{*p.protocol, *p.username, *p.password, *p.hostname,
               *p.port,     *p.pathname, *p.search,   *p.hash};
}

UrlPattern::Parts UrlPattern::parts_of(const url::Url& url, std::string& port) {
  // The port view points into the caller's string, so test and exec keep a local port alive while
  // the parts are in use. No port gives an empty string, and so does a missing query or fragment.
  port = url.port() ? std::to_string(*url.port()) : std::string();
  return Parts{url.scheme(), url.username(), url.password(),           url.hostname(),
               port,         url.path(),     url.query().value_or(""), url.fragment().value_or("")};
}

// URL Pattern Standard #url-pattern-match
bool UrlPattern::test_parts(const Parts& parts) const {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // Stops at the first component that does not match.
    if (!components_[i].test(parts[i]))
      return false;
  }
  return true;
}

// URL Pattern Standard #url-pattern-match
std::optional<UrlPatternResult> UrlPattern::exec_parts(const Parts& parts) const {
  UrlPatternResult result;
  ComponentResult* outs[] = {&result.protocol, &result.username, &result.password, &result.hostname,
                             &result.port,     &result.pathname, &result.search,   &result.hash};
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // A component that fails discards any results gathered so far for earlier components.
    auto groups = components_[i].exec(parts[i]);
    if (!groups)
      return std::nullopt;
    ComponentResult& out = *outs[i];
    // Copies the view, so the result owns its text after the URL or port string is gone.
    out.input = std::string(parts[i]);
    const auto& names = components_[i].group_names();
    for (std::size_t g = 0; g < names.size(); ++g) {
      // Groups are paired with group_names by index, so the two lists must line up.
      out.groups.emplace_back(names[g], std::move((*groups)[g]));
    }
  }
  return result;
}

bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base_url) const {
  const auto url = parse_input(input, base_url);
  // A string that does not parse matches nothing.
  return url && test(*url);
}

bool UrlPattern::test(const UrlPatternInit& input) const {
  // The input is processed as a URL rather than as a pattern, and a dictionary that fails
  // processing matches nothing.
  const auto processed = process_init(input, InitType::Url);
  return processed && test_parts(parts_of(*processed));
}

bool UrlPattern::test(const url::Url& url) const {
  // port must stay alive through test_parts, since parts_of returns a view into it.
  std::string port;
  return test_parts(parts_of(url, port));
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view input,
                                                 std::optional<std::string_view> base_url) const {
  const auto url = parse_input(input, base_url);
  if (!url)
    return std::nullopt;
  return exec(*url);
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
  const auto processed = process_init(input, InitType::Url);
  if (!processed)
    return std::nullopt;
  return exec_parts(parts_of(*processed));
}

std::optional<UrlPatternResult> UrlPattern::exec(const url::Url& url) const {
  std::string port;
  return exec_parts(parts_of(url, port));
}

}  // namespace fw::urlpattern
