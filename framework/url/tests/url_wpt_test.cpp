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
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/url/url.h"

namespace fw::url {
namespace {

using nlohmann::json;

// Why a case rests on Unicode data newer than the ICU this is built with (Debian's ICU 72 has
// the UTS #46 tables of Unicode 15.0).
constexpr std::string_view kSharpS =
    "UTS #46 maps U+1E9E LATIN CAPITAL LETTER SHARP S to U+00DF since 15.1; 15.0 maps it to \"ss\"";
constexpr std::string_view kLowerCased =
    "an upper-case letter that UTS #46 maps to its lower-case form since 16.0 (Georgian "
    "U+10A0-U+10C5, U+04C0, U+2132, U+2183); disallowed in 15.0";
constexpr std::string_view kIgnored =
    "a default-ignorable code point that UTS #46 ignores since 16.0; disallowed in 15.0";
constexpr std::string_view kCompatibilityIdeograph =
    "a CJK compatibility ideograph that UTS #46 maps since 16.0; disallowed in 15.0";
constexpr std::string_view kExtensionJ =
    "a CJK Unified Ideographs Extension J code point (Unicode 17.0); unassigned in 15.0";

// The cases left out, by data file and input, with the code point that decides each.
struct NewerUnicode {
  // file and input together are the key newer_unicode looks up. code_point and reason are only
  // printed by report_left_out.
  std::string_view file;
  std::string_view input;
  std::string_view code_point;
  std::string_view reason;
};
// Entries match on the exact input string, escapes and all. Each listed case is still run quietly
// and must fail, so an entry that starts passing fails the test. No entry names urltestdata.json,
// so in UrlTestData every case is checked.
const NewerUnicode kNewerUnicode[] = {
    {"toascii.json", "look\u180Eout.net", "U+180E", kIgnored},
    {"toascii.json", "look\u206Bout.net", "U+206B", kIgnored},
    {"toascii.json", "\u04C0.com", "U+04C0", kLowerCased},
    {"toascii.json", "\U0002F868.com", "U+2F868", kCompatibilityIdeograph},
    {"toascii.json", "\u2183.com", "U+2183", kLowerCased},
    {"toascii.json", "\u1E9E.com", "U+1E9E", kSharpS},
    {"toascii.json", "\u1E9E.foo.com", "U+1E9E", kSharpS},
    {"IdnaTestV2.json", "FA\u1E9E.de", "U+1E9E", kSharpS},
    {"IdnaTestV2.json", "FA\u1E9E.DE", "U+1E9E", kSharpS},
    {"IdnaTestV2.json", "\uF951\U0002F868\U0002F874\U0002F91F\U0002F95F\U0002F9BF", "U+2F868",
     kCompatibilityIdeograph},
    {"IdnaTestV2.json", "=\u0338\u1899>\u0338.\u1109\u1169\u11BE-\u1874\u10A0", "U+10A0",
     kLowerCased},
    {"IdnaTestV2.json", "\u2260\u1899\u226F.\uC1A3-\u1874\u10A0", "U+10A0", kLowerCased},
    {"IdnaTestV2.json", "\U0001E925\U000E016E\uFF0E\u1844\u10AE", "U+10AE", kLowerCased},
    {"IdnaTestV2.json", "\U0001E925\U000E016E.\u1844\u10AE", "U+10AE", kLowerCased},
    {"IdnaTestV2.json", "\U0001E903\U000E016E.\u1844\u10AE", "U+10AE", kLowerCased},
    {"IdnaTestV2.json", "\U0001E903.\u1844\u10AE", "U+10AE", kLowerCased},
    {"IdnaTestV2.json", "\U0001E903\U000E016E\uFF0E\u1844\u10AE", "U+10AE", kLowerCased},
    {"IdnaTestV2.json", "\U0001E925.\u1844\u10AE", "U+10AE", kLowerCased},
    {"IdnaTestV2.json", "\u00DF\uFF61\U000102F3\u10AC\u0FB8", "U+10AC", kLowerCased},
    {"IdnaTestV2.json", "\u00DF\u3002\U000102F3\u10AC\u0FB8", "U+10AC", kLowerCased},
    {"IdnaTestV2.json", "SS\u3002\U000102F3\u10AC\u0FB8", "U+10AC", kLowerCased},
    {"IdnaTestV2.json", "Ss\u3002\U000102F3\u10AC\u0FB8", "U+10AC", kLowerCased},
    {"IdnaTestV2.json", "SS.\U000102F3\u10AC\u0FB8", "U+10AC", kLowerCased},
    {"IdnaTestV2.json", "Ss.\U000102F3\u10AC\u0FB8", "U+10AC", kLowerCased},
    {"IdnaTestV2.json", "SS\uFF61\U000102F3\u10AC\u0FB8", "U+10AC", kLowerCased},
    {"IdnaTestV2.json", "Ss\uFF61\U000102F3\u10AC\u0FB8", "U+10AC", kLowerCased},
    {"IdnaTestV2.json", "\u10BA\U000102F8\U000E0104\u3002\U0001D7DD\uD7F6\u103A", "U+10BA",
     kLowerCased},
    {"IdnaTestV2.json", "\u10BA\U000102F8\U000E0104\u30025\uD7F6\u103A", "U+10BA", kLowerCased},
    {"IdnaTestV2.json", "\u10BA\U000102F8.5\uD7F6\u103A", "U+10BA", kLowerCased},
    {"IdnaTestV2.json", "\uA846\u3002\u2183\u0FB5\uB1AE-", "U+2183", kLowerCased},
    {"IdnaTestV2.json", "\uA846\u3002\u2183\u0FB5\u1102\u116A\u11C1-", "U+2183", kLowerCased},
    {"IdnaTestV2.json", "\u2132\u17D2.=\u0338", "U+2132", kLowerCased},
    {"IdnaTestV2.json", "\u2132\u17D2.\u2260", "U+2132", kLowerCased},
    {"IdnaTestV2.json", "\uA9D0\u04C0\u1BAA\u08F6\uFF0E\uB235", "U+04C0", kLowerCased},
    {"IdnaTestV2.json", "\uA9D0\u04C0\u1BAA\u08F6\uFF0E\u1102\u116F\u11BC", "U+04C0", kLowerCased},
    {"IdnaTestV2.json", "\uA9D0\u04C0\u1BAA\u08F6.\uB235", "U+04C0", kLowerCased},
    {"IdnaTestV2.json", "\uA9D0\u04C0\u1BAA\u08F6.\u1102\u116F\u11BC", "U+04C0", kLowerCased},
    {"IdnaTestV2.json", "\u3002\u3002\u10A3\u226F", "U+10A3", kLowerCased},
    {"IdnaTestV2.json", "\u3002\u3002\u10A3>\u0338", "U+10A3", kLowerCased},
    {"IdnaTestV2.json", "\u06B9\uFF0E\u1873\u115F", "U+115F", kIgnored},
    {"IdnaTestV2.json", "\u06B9.\u1873\u115F", "U+115F", kIgnored},
    {"IdnaTestV2.json", "SS\uAAF6\u18A5.\u22B6\u10C1\u10B6", "U+10C1", kLowerCased},
    {"IdnaTestV2.json", "Ss\uAAF6\u18A5.\u22B6\u10C1\u2D16", "U+10C1", kLowerCased},
    {"IdnaTestV2.json", "\u10BA.\u03A3", "U+10BA", kLowerCased},
    {"IdnaTestV2.json", "\u10BA.\u03C2", "U+10BA", kLowerCased},
    {"IdnaTestV2.json", "\u10BA.\u03C3", "U+10BA", kLowerCased},
    {"IdnaTestV2.json", "\u10A1\u755D.<\u0338", "U+10A1", kLowerCased},
    {"IdnaTestV2.json", "\u10A1\u755D.\u226E", "U+10A1", kLowerCased},
    {"IdnaTestV2.json", "\U0001F57C\uFF0E\uFFA0", "U+FFA0", kIgnored},
    {"IdnaTestV2.json", "\U0001F57C.\u1160", "U+1160", kIgnored},
    {"IdnaTestV2.json", "\u03C2\u10C5\u3002\u075A", "U+10C5", kLowerCased},
    {"IdnaTestV2.json", "\u03A3\u10C5\u3002\u075A", "U+10C5", kLowerCased},
    {"IdnaTestV2.json", "\u03A3\u10C5.\u075A", "U+10C5", kLowerCased},
    {"IdnaTestV2.json", "\U00010A57.\u10A9\u10B5", "U+10A9", kLowerCased},
    {"IdnaTestV2.json", "\U00010A57.\u10A9\u2D15", "U+10A9", kLowerCased},
    {"IdnaTestV2.json", "\U0003293120.\u97F3.\uA8661.", "U+32931", kExtensionJ},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0\u226E\u00DF\u0745", "U+10B5", kLowerCased},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0<\u0338\u00DF\u0745", "U+10B5", kLowerCased},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0\u226ESS\u0745", "U+10B5", kLowerCased},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0<\u0338SS\u0745", "U+10B5", kLowerCased},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0\u226ESs\u0745", "U+10B5", kLowerCased},
    {"IdnaTestV2.json", "\u10B5\u3002\u06F0<\u0338Ss\u0745", "U+10B5", kLowerCased},
    {"IdnaTestV2.json", "\u10B5.\u06F0<\u0338SS\u0745", "U+10B5", kLowerCased},
    {"IdnaTestV2.json", "\u10B5.\u06F0\u226ESS\u0745", "U+10B5", kLowerCased},
    {"IdnaTestV2.json", "\u10B5.\u06F0\u226ESs\u0745", "U+10B5", kLowerCased},
    {"IdnaTestV2.json", "\u10B5.\u06F0<\u0338Ss\u0745", "U+10B5", kLowerCased},
    {"IdnaTestV2.json", "\U00032B9A9\uA369\u17D3.ss", "U+32B9A", kExtensionJ},
    {"IdnaTestV2.json", "\U00032B9A9\uA369\u17D3.SS", "U+32B9A", kExtensionJ},
    {"IdnaTestV2.json", "\u10B6\u0366.", "U+10B6", kLowerCased},
    {"IdnaTestV2.json", "\u08BB.\u10A3\U0001E012", "U+10A3", kLowerCased},
    {"IdnaTestV2.json", "\u650C\uABED.\u1896-\u10B8", "U+10B8", kLowerCased},
    {"IdnaTestV2.json", "\U0001F0B4\u10AB.\u226E", "U+10AB", kLowerCased},
    {"IdnaTestV2.json", "\U0001F0B4\u10AB.<\u0338", "U+10AB", kLowerCased},
    {"IdnaTestV2.json", "\U0001D175\u30029\U0001E008\u4B3A1.", "U+1D175", kIgnored},
    {"IdnaTestV2.json", "\u17B4.\uCB87-", "U+17B4", kIgnored},
    {"IdnaTestV2.json", "\u17B4.\u110D\u1170\u11AE-", "U+17B4", kIgnored},
    {"IdnaTestV2.json", "\u10C1\u10B16\u0318\u3002\u00DF\u1B03", "U+10C1", kLowerCased},
    {"IdnaTestV2.json", "\u10C1\u10B16\u0318\u3002SS\u1B03", "U+10C1", kLowerCased},
    {"IdnaTestV2.json", "\u10C1\u2D116\u0318\u3002Ss\u1B03", "U+10C1", kLowerCased},
    {"IdnaTestV2.json", "\u10C1\u10B16\u0318.SS\u1B03", "U+10C1", kLowerCased},
    {"IdnaTestV2.json", "\u10C1\u2D116\u0318.Ss\u1B03", "U+10C1", kLowerCased},
};

// A linear scan that returns the first entry matching both the file and the input, or nullptr when
// there is none.
const NewerUnicode* newer_unicode(std::string_view file, std::string_view input) {
  for (const NewerUnicode& item : kNewerUnicode) {
    if (item.file == file && item.input == input) {
      return &item;
    }
  }
  return nullptr;
}

// Binary mode keeps the bytes as they are. nullopt stands for a file that could not be opened,
// which is different from an empty file.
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
      // Adds 11 rather than 12 because the loop's ++i moves past the last character; 5 works the
      // same way for a 6-character escape.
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
  // The path is CONFORMANCE_DATA_DIR plus "/wpt-2026/" plus the file name, the same path missing()
  // reports.
  const std::optional<std::string> text =
      read_file(std::string(CONFORMANCE_DATA_DIR) + "/wpt-2026/" + name);
  if (!text) {
    return std::nullopt;
  }
  // json::parse throws on text that is still not valid JSON. That makes the test fail rather than
  // skip, unlike a file that is not there.
  return json::parse(replace_lone_surrogate_escapes(*text));
}

// Only the exact value "true" counts: an unset CI, or one with any other value, lets missing data
// skip the test.
bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

std::string missing(const std::string& name) {
  return "conformance data missing: " + std::string(CONFORMANCE_DATA_DIR) + "/wpt-2026/" + name;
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
  // new char[n] allocates exactly n bytes with no terminator, so the parser must stop at the
  // view's length.
  const std::unique_ptr<char[]> copy(new char[input.size()]);
  std::memcpy(copy.get(), input.data(), input.size());
  return Url::parse(std::string_view(copy.get(), input.size()), base);
}

// Compares every component the data gives; true when all agree.
bool expect_components(const Url& url, const json& expected, bool quiet) {
  // Pairs each key name of the test data with this Url's value for it. "protocol" gets a trailing
  // ':', and "port" is "" when no port is kept.
  const std::optional<std::uint16_t> port = url.port();
  const std::pair<std::string_view, std::string> actual[] = {
      {"href", std::string(url.href())},
      {"protocol", std::string(url.scheme()) + ":"},
      {"username", std::string(url.username())},
      {"password", std::string(url.password())},
      {"host", url.host()},
      {"hostname", std::string(url.hostname())},
      {"port", port ? std::to_string(*port) : ""},
      {"pathname", std::string(url.path())},
      {"search", url.search()},
      {"hash", url.hash()},
      {"origin", url.origin()},
  };
  bool same = true;
  for (const auto& [key, value] : actual) {
    // Only keys that the expected object holds are compared, so a caller can leave any of them
    // out.
    if (!expected.contains(key)) {
      continue;  // "origin" is not always given
    }
    const std::string want = expected.at(std::string(key)).get<std::string>();
    // Every mismatch clears same, and with quiet it is not reported; the loop goes on, so all
    // mismatches are reported when quiet is false.
    if (value != want) {
      same = false;
      if (!quiet) {
        ADD_FAILURE() << key << ": got \"" << value << "\", expected \"" << want << "\"";
      }
    }
  }
  return same;
}

// Reports the cases left out; each must still fail, or its entry is stale.
void report_left_out(int checked, const std::vector<const NewerUnicode*>& left_out) {
  // Prints to standard output for the log only and does not affect whether the test passes.
  std::cout << checked << " cases checked, " << left_out.size()
            << " left out (Unicode newer than ICU's):\n";
  for (const NewerUnicode* item : left_out) {
    std::cout << "  " << item->file << " " << item->input << " (" << item->code_point
              << "): " << item->reason << "\n";
  }
}

// Runs one case; true when it gave what the data expects. With `quiet`, nothing is reported.
bool url_case_passes(const json& entry, bool quiet) {
  const std::string input = entry.at("input").get<std::string>();
  std::optional<Url> base;
  // A non-null base is parsed first. If it fails, the case fails and this is reported even when
  // quiet, since the case's input could not be judged.
  if (!entry.at("base").is_null()) {
    Result<Url> parsed_base = parse_exact_copy(entry.at("base").get<std::string>());
    if (!parsed_base.ok()) {
      ADD_FAILURE() << "base does not parse: " << parsed_base.error();
      return false;
    }
    base = std::move(parsed_base).value();
  }
  const Result<Url> url = parse_exact_copy(input, base ? &*base : nullptr);
  // A case with no "failure" key is read as one that must parse.
  if (entry.value("failure", false)) {
    if (url.ok() && !quiet) {
      ADD_FAILURE() << "parsed as " << url->href();
    }
    // For an expected failure, passing means that parsing was refused.
    return !url.ok();
  }
  if (!url.ok()) {
    if (!quiet) {
      ADD_FAILURE() << url.error();
    }
    return false;
  }
  return expect_components(*url, entry, quiet);
}

TEST(UrlWpt, UrlTestData) {
  LOAD_OR_SKIP(data, "urltestdata.json");
  int checked = 0;
  std::vector<const NewerUnicode*> left_out;
  for (const json& entry : *data) {
    // Non-object entries in the data are comment strings, not cases.
    if (!entry.is_object()) {
      continue;  // a comment
    }
    const std::string input = entry.at("input").get<std::string>();
    SCOPED_TRACE("input: " + input);
    if (const NewerUnicode* item = newer_unicode("urltestdata.json", input)) {
      // Quiet, so a listed case that still fails adds no failures of its own; only its starting to
      // pass is reported.
      EXPECT_FALSE(url_case_passes(entry, true)) << "passes now: drop it from the list";
      left_out.push_back(item);
      continue;
    }
    url_case_passes(entry, false);
    ++checked;
  }
  report_left_out(checked, left_out);
}

// A case of toascii.json or IdnaTestV2.json: the host of "https://<input>/x".
bool host_case_passes(const json& entry, bool quiet) {
  const std::string input = entry.at("input").get<std::string>();
  // The host input is embedded in a fixed https URL so that the host parser runs in its normal
  // setting.
  const Result<Url> url = parse_exact_copy("https://" + input + "/x");
  // A null output means the host must be refused.
  if (entry.at("output").is_null()) {
    if (url.ok() && !quiet) {
      ADD_FAILURE() << "parsed as " << url->href();
    }
    return !url.ok();
  }
  if (!url.ok()) {
    if (!quiet) {
      ADD_FAILURE() << url.error();
    }
    return false;
  }
  const std::string output = entry.at("output").get<std::string>();
  // Lists every component the data would give for that URL. There is no origin, so
  // expect_components does not compare it.
  json expected = {{"href", "https://" + output + "/x"},
                   {"protocol", "https:"},
                   {"username", ""},
                   {"password", ""},
                   {"host", output},
                   {"hostname", output},
                   {"port", ""},
                   {"pathname", "/x"},
                   {"search", ""},
                   {"hash", ""}};
  return expect_components(*url, expected, quiet);
}

void run_host_cases(const std::string& file, const json& data) {
  int checked = 0;
  std::vector<const NewerUnicode*> left_out;
  for (const json& entry : data) {
    if (!entry.is_object()) {
      continue;
    }
    const std::string input = entry.at("input").get<std::string>();
    // An empty input would leave the URL with no host at all, so it tests nothing here.
    if (input.empty()) {
      continue;  // "https:///x" is no test of a host
    }
    SCOPED_TRACE("input: " + input);
    if (const NewerUnicode* item = newer_unicode(file, input)) {
      EXPECT_FALSE(host_case_passes(entry, true)) << "passes now: drop it from the list";
      left_out.push_back(item);
      continue;
    }
    host_case_passes(entry, false);
    ++checked;
  }
  report_left_out(checked, left_out);
}

TEST(UrlWpt, ToAscii) {
  LOAD_OR_SKIP(data, "toascii.json");
  run_host_cases("toascii.json", *data);
}

TEST(UrlWpt, IdnaTestV2) {
  LOAD_OR_SKIP(data, "IdnaTestV2.json");
  run_host_cases("IdnaTestV2.json", *data);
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
    // output holds one key per encoding; all but "utf-8" are counted as skipped. Three encodings
    // would add 2.
    skipped += static_cast<int>(output.size()) - 1;
    // at() throws when an entry has no "utf-8" output, which fails the test.
    const std::string utf8 = output.at("utf-8").get<std::string>();
    const Result<Url> url =
        parse_exact_copy("https://doesnotmatter.invalid/?" + input + "#" + input);
    // ASSERT ends the whole test at the first input that does not parse.
    ASSERT_TRUE(url.ok()) << url.error();
    // The same input goes into both the query and the fragment, and both must encode it to the
    // UTF-8 output.
    EXPECT_EQ(url->search(), "?" + utf8);
    EXPECT_EQ(url->hash(), "#" + utf8);
    ++checked;
  }
  std::cout << checked << " UTF-8 cases checked, " << skipped
            << " cases of other encodings skipped (no legacy encoder)\n";
}

}  // namespace
}  // namespace fw::url
