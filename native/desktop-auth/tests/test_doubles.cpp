/*
 * Helpers shared by the auth tests. One fills endpoint placeholders into URL text; the other
 * parses a URL and, on failure, records a test failure and returns a fallback URL instead of
 * aborting.
 */
#include "native/desktop-auth/tests/test_doubles.h"

#include <gtest/gtest.h>

#include "config/endpoints.h"

namespace tolvan::testing {

namespace {

// The search resumes after the inserted value, so a value that itself contains the placeholder is
// never rescanned.
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (auto at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

std::string with_endpoints(std::string text) {
  replace_all(text, "{service}", service_domain);
  replace_all(text, "{console}", console_host);
  return text;
}

fw::url::Url parsed(const std::string& text) {
  auto url = fw::url::Url::parse(text);
  if (!url) {
    ADD_FAILURE() << "does not parse: " << text << " (" << url.error() << ")";
    // The fallback lets the calling test keep running after the failure is recorded.
    return fw::url::Url::parse("invalid:").value();
  }
  return std::move(url).value();
}

}  // namespace tolvan::testing
