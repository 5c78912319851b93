#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/base/result.h"
#include "framework/url/url.h"
#include "framework/urlpattern/component.h"
#include "framework/urlpattern/init.h"

namespace fw::urlpattern {

// URL Pattern Standard #dictdef-urlpatternoptions
struct UrlPatternOptions {
  bool ignore_case = false;  // for the path name, search and hash
};

// URL Pattern Standard #dictdef-urlpatterncomponentresult
// What one component of a matched input held, with its groups in pattern order; a group that
// took no part in the match has no value.
struct ComponentResult {
  std::string input;
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

// URL Pattern Standard #dictdef-urlpatternresult
struct UrlPatternResult {
  ComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

// URL Pattern Standard #url-pattern
// A URL pattern as the URL Pattern Standard defines it: eight component patterns, compiled once.
// Immutable; safe to share between threads.
class UrlPattern {
 public:
  // From a constructor string ("https://example.com/session/*"); a relative one needs `base_url`.
  static Result<UrlPattern> create(std::string_view input,
                                   std::optional<std::string_view> base_url = std::nullopt,
                                   UrlPatternOptions options = {});
  // From the dictionary form.
  static Result<UrlPattern> create(const UrlPatternInit& init, UrlPatternOptions options = {});

  // Matching a URL string (resolved against `base_url` when given; unparsable input matches
  // nothing), a dictionary of URL parts, or a parsed URL.
  bool test(std::string_view input, std::optional<std::string_view> base_url = std::nullopt) const;
  bool test(const UrlPatternInit& input) const;
  bool test(const url::Url& url) const;
  std::optional<UrlPatternResult> exec(
      std::string_view input, std::optional<std::string_view> base_url = std::nullopt) const;
  std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;
  std::optional<UrlPatternResult> exec(const url::Url& url) const;

  // The normalised pattern string of each component.
  const std::string& protocol() const { return components_[0].pattern(); }
  const std::string& username() const { return components_[1].pattern(); }
  const std::string& password() const { return components_[2].pattern(); }
  const std::string& hostname() const { return components_[3].pattern(); }
  const std::string& port() const { return components_[4].pattern(); }
  const std::string& pathname() const { return components_[5].pattern(); }
  const std::string& search() const { return components_[6].pattern(); }
  const std::string& hash() const { return components_[7].pattern(); }

  bool has_regexp_groups() const;

 private:
  using Parts = std::array<std::string_view, 8>;  // one input per component, in the order above

  UrlPattern() = default;
  // `port` holds the text of the port the returned views point at.
  static Parts parts_of(const url::Url& url, std::string& port);
  static Parts parts_of(const UrlPatternInit& processed);
  static std::optional<url::Url> parse_input(std::string_view input,
                                             std::optional<std::string_view> base_url);
  bool test_parts(const Parts& parts) const;
  std::optional<UrlPatternResult> exec_parts(const Parts& parts) const;

  std::array<Component, 8> components_;
};

}  // namespace fw::urlpattern
