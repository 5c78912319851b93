// Conformance against the web-platform-tests URL data (urltestdata.json, toascii.json,
// percent-encoding.json), read unchanged from the shared test data folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "framework/url/url.h"

namespace fw::url {
namespace {

using nlohmann::json;

// Inputs whose expected host needs a UTS #46 behaviour that libidn2 (IDNA2008 with the TR46
// mapping) does not have, each with the reason.
const std::set<std::string, std::less<>> kLibidn2Differs = {
    // U+2603 SNOWMAN: valid in UTS #46, DISALLOWED (a symbol) in IDNA2008.
    "https://%e2%98%83",
    "ftp://%e2%98%83",
    // U+2020 DAGGER: valid in UTS #46, DISALLOWED (a symbol) in IDNA2008 (libidn2 would also
    // apply the hyphen rules that CheckHyphens=false turns off).
    "a\xE2\x80\xA0--",
    "-\xE2\x80\xA0",
    // U+2020 DAGGER again (the 64-byte A-label itself is fine: VerifyDnsLength=false).
    "x01234567890123456789012345678901234567890123456789012345678901\xE2\x80\xA0",
};

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The data holds lone UTF-16 surrogates as "\uD800"-style escapes, which a JavaScript string
// carries and the URL parser sees as U+FFFD; JSON readers refuse them, so they become "\uFFFD".
std::string replace_lone_surrogate_escapes(const std::string& text) {
  const auto escape_at = [&](std::size_t i) -> std::optional<unsigned> {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') {
      return std::nullopt;
    }
    return static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    const std::optional<unsigned> unit = escape_at(i);
    if (!unit) {
      out.append(text, i, 2);  // any other escape, "\\" included, is kept whole
      ++i;
      continue;
    }
    const bool high = *unit >= 0xD800 && *unit <= 0xDBFF;
    const bool low = *unit >= 0xDC00 && *unit <= 0xDFFF;
    const std::optional<unsigned> next = high ? escape_at(i + 6) : std::nullopt;
    if (high && next && *next >= 0xDC00 && *next <= 0xDFFF) {
      out.append(text, i, 12);
      i += 11;
    } else if (high || low) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out.append(text, i, 6);
      i += 5;
    }
  }
  return out;
}

// One data file, or nothing when it is not there.
std::optional<json> load(const std::string& name) {
  const std::optional<std::string> text =
      read_file(std::string(TOLVAN_TESTDATA_DIR) + "/wpt/" + name);
  if (!text) {
    return std::nullopt;
  }
  return json::parse(replace_lone_surrogate_escapes(*text));
}

bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

std::string missing(const std::string& name) {
  return "conformance data missing: " + std::string(TOLVAN_TESTDATA_DIR) + "/wpt/" + name;
}

// Missing data skips the test, except in CI, where it fails it.
#define LOAD_OR_SKIP(var, name)               \
  const std::optional<json> var = load(name); \
  if (!var) {                                 \
    if (in_ci()) {                            \
      FAIL() << missing(name);                \
    }                                         \
    GTEST_SKIP() << missing(name);            \
  }

// Parses from a heap copy of exactly the input's size, so a read past its end is caught by
// AddressSanitizer.
Result<Url> parse_exact_copy(const std::string& input, const Url* base = nullptr) {
  const std::unique_ptr<char[]> copy(new char[input.size()]);
  std::memcpy(copy.get(), input.data(), input.size());
  return Url::parse(std::string_view(copy.get(), input.size()), base);
}

void expect_components(const Url& url, const json& expected) {
  EXPECT_EQ(url.href(), expected.at("href").get<std::string>());
  EXPECT_EQ(std::string(url.scheme()) + ":", expected.at("protocol").get<std::string>());
  EXPECT_EQ(url.username(), expected.at("username").get<std::string>());
  EXPECT_EQ(url.password(), expected.at("password").get<std::string>());
  EXPECT_EQ(url.host(), expected.at("host").get<std::string>());
  EXPECT_EQ(url.hostname(), expected.at("hostname").get<std::string>());
  const std::optional<std::uint16_t> port = url.port();
  EXPECT_EQ(port ? std::to_string(*port) : "", expected.at("port").get<std::string>());
  EXPECT_EQ(url.path(), expected.at("pathname").get<std::string>());
  EXPECT_EQ(url.search(), expected.at("search").get<std::string>());
  EXPECT_EQ(url.hash(), expected.at("hash").get<std::string>());
  if (expected.contains("origin")) {
    EXPECT_EQ(url.origin(), expected.at("origin").get<std::string>());
  }
}

TEST(UrlWpt, UrlTestData) {
  LOAD_OR_SKIP(data, "urltestdata.json");
  int checked = 0;
  int known = 0;
  for (const json& entry : *data) {
    if (!entry.is_object()) {
      continue;  // a comment
    }
    const std::string input = entry.at("input").get<std::string>();
    if (kLibidn2Differs.contains(input)) {
      ++known;
      continue;
    }
    SCOPED_TRACE("input: " + input);
    std::optional<Url> base;
    if (!entry.at("base").is_null()) {
      Result<Url> parsed_base = parse_exact_copy(entry.at("base").get<std::string>());
      ASSERT_TRUE(parsed_base.ok()) << parsed_base.error();
      base = std::move(parsed_base).value();
    }
    const Result<Url> url = parse_exact_copy(input, base ? &*base : nullptr);
    ++checked;
    if (entry.value("failure", false)) {
      EXPECT_FALSE(url.ok()) << "parsed as " << url->href();
      continue;
    }
    EXPECT_TRUE(url.ok()) << url.error();
    if (url.ok()) {
      expect_components(*url, entry);
    }
  }
  std::cout << checked << " cases checked, " << known << " left out (libidn2 differs)\n";
}

TEST(UrlWpt, ToAscii) {
  LOAD_OR_SKIP(data, "toascii.json");
  int checked = 0;
  int known = 0;
  for (const json& entry : *data) {
    if (!entry.is_object()) {
      continue;
    }
    const std::string input = entry.at("input").get<std::string>();
    if (kLibidn2Differs.contains(input)) {
      ++known;
      continue;
    }
    SCOPED_TRACE("input: " + input);
    const Result<Url> url = parse_exact_copy("https://" + input + "/x");
    ++checked;
    if (entry.at("output").is_null()) {
      EXPECT_FALSE(url.ok()) << "parsed as " << url->href();
      continue;
    }
    EXPECT_TRUE(url.ok()) << url.error();
    if (!url.ok()) {
      continue;
    }
    const std::string output = entry.at("output").get<std::string>();
    EXPECT_EQ(url->host(), output);
    EXPECT_EQ(url->hostname(), output);
    EXPECT_EQ(url->path(), "/x");
    EXPECT_EQ(url->href(), "https://" + output + "/x");
  }
  std::cout << checked << " cases checked, " << known << " left out (libidn2 differs)\n";
}

// Query and fragment of "https://doesnotmatter.invalid/?<input>#<input>". Only UTF-8 is run:
// encoding a query in a legacy encoding needs an encoder this library does not have.
TEST(UrlWpt, PercentEncoding) {
  LOAD_OR_SKIP(data, "percent-encoding.json");
  int checked = 0;
  int skipped = 0;
  for (const json& entry : *data) {
    if (!entry.is_object()) {
      continue;
    }
    const std::string input = entry.at("input").get<std::string>();
    SCOPED_TRACE("input: " + input);
    const json& output = entry.at("output");
    skipped += static_cast<int>(output.size()) - 1;
    const std::string utf8 = output.at("utf-8").get<std::string>();
    const Result<Url> url =
        parse_exact_copy("https://doesnotmatter.invalid/?" + input + "#" + input);
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(url->search(), "?" + utf8);
    EXPECT_EQ(url->hash(), "#" + utf8);
    ++checked;
  }
  std::cout << checked << " UTF-8 cases checked, " << skipped
            << " cases of other encodings skipped (no legacy encoder)\n";
}

}  // namespace
}  // namespace fw::url
