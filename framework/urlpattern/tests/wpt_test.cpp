// Runs the web-platform-tests URL Pattern data (read where it lies, never copied) against
// UrlPattern: constructor strings and dictionaries, compiled component patterns, test and exec.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/urlpattern/url_pattern.h"

namespace fw::urlpattern {
namespace {

using nlohmann::json;

// Kept in UrlPatternInit field order, which init_from relies on when it pairs names with fields.
constexpr const char* kComponents[] = {"protocol", "username", "password", "hostname",
                                       "port",     "pathname", "search",   "hash"};

// Cases this implementation leaves out, by their pattern and input arguments, and why.
struct LeftOut {
  const char* pattern;
  const char* inputs;  // "null" for a case without inputs, nullptr for any inputs
  const char* reason;
};
// Entries are compared with the JSON's compact dump form, so each string must be written exactly
// as nlohmann::json dumps it, with no spaces.
const LeftOut kLeftOut[] = {
    // Argument forms that only exist in a dynamically typed binding: the typed API has no
    // dictionary-with-base-URL overload.
    {R"~([{"pathname":"/foo/bar"}])~", R"~([{"pathname":"/foo/bar"},"https://example.com"])~",
     "JavaScript-only call: dictionary input with a base URL"},
    {R"~([{"pathname":"/foo"},"https://example.com"])~", "null",
     "JavaScript-only call: dictionary pattern with a base URL"},
    // Regular-expression groups are compiled by PCRE2 10.42, which has no class set operations
    // of the Unicode-sets mode the Standard compiles with; such a pattern is refused.
    {R"~([{"pathname":"/([[a-z]--a])"}])~", nullptr,
     "regexp: class set subtraction `--` is unsupported"},
    {R"~([{"pathname":"/([\\d&&[0-1]])"}])~", nullptr,
     "regexp: class set intersection `&&` is unsupported"},
};

const LeftOut* left_out(const json& entry) {
  // A case without "inputs" dumps as "null", which matches an entry that gives "null".
  const std::string pattern = entry["pattern"].dump();
  const std::string inputs = entry.value("inputs", json()).dump();
  for (const LeftOut& item : kLeftOut) {
    // A null `inputs` entry leaves out every case with this pattern, whatever its inputs.
    if (pattern == item.pattern && (item.inputs == nullptr || inputs == item.inputs))
      return &item;
  }
  return nullptr;
}

// A browser hands the pattern over as a USVString: lone surrogates become U+FFFD. The JSON
// reader rejects them, so the escapes are replaced before reading.
std::string replace_lone_surrogates(const std::string& text) {
  const auto escape_at = [&](std::size_t i, unsigned& value) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u')
      return false;
    value = static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
    return true;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned value = 0;
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += "\\\\";
      i += 2;
      continue;
    }
    if (escape_at(i, value) && value >= 0xD800 && value <= 0xDFFF) {
      unsigned low = 0;
      if (value <= 0xDBFF && escape_at(i + 6, low) && low >= 0xDC00 && low <= 0xDFFF) {
        out += text.substr(i, 12);
        i += 12;
      } else {
        out += "\\uFFFD";
        i += 6;
      }
      continue;
    }
    out.push_back(text[i++]);
  }
  return out;
}

UrlPatternInit init_from(const json& object) {
  UrlPatternInit init;
  std::optional<std::string>* fields[] = {&init.protocol, &init.username, &init.password,
                                          &init.hostname, &init.port,     &init.pathname,
                                          &init.search,   &init.hash};
  // There are eight components; `fields` and kComponents are in the same order.
  for (std::size_t i = 0; i < 8; ++i) {
    if (object.contains(kComponents[i]))
      *fields[i] = object[kComponents[i]].get<std::string>();
  }
  if (object.contains("baseURL"))
    init.base_url = object["baseURL"].get<std::string>();
  return init;
}

UrlPatternOptions options_from(const json& object) {
  // Only ignoreCase is read; it defaults to false.
  return {object.value("ignoreCase", false)};
}

Result<UrlPattern> construct(const json& args) {
  // A call with no arguments builds the pattern from an empty dictionary.
  if (args.empty())
    return UrlPattern::create(UrlPatternInit{});
  if (args[0].is_object()) {
    // A dictionary may be followed by an options object.
    const bool has_options = args.size() > 1 && args[1].is_object();
    return UrlPattern::create(init_from(args[0]),
                              has_options ? options_from(args[1]) : UrlPatternOptions{});
  }
  const std::string input = args[0].get<std::string>();
  std::optional<std::string> base;
  UrlPatternOptions options;
  if (args.size() > 1 && args[1].is_string())
    base = args[1].get<std::string>();
  if (args.size() > 1 && args.back().is_object())
    options = options_from(args.back());
  return UrlPattern::create(input, base, options);
}

const std::string& pattern_of(const UrlPattern& p, std::string_view component) {
  if (component == "protocol")
    return p.protocol();
  if (component == "username")
    return p.username();
  if (component == "password")
    return p.password();
  if (component == "hostname")
    return p.hostname();
  if (component == "port")
    return p.port();
  if (component == "pathname")
    return p.pathname();
  if (component == "search")
    return p.search();
  // Any name not matched above is taken as hash; callers pass only names from kComponents.
  return p.hash();
}

const ComponentResult& result_of(const UrlPatternResult& r, std::string_view component) {
  if (component == "protocol")
    return r.protocol;
  if (component == "username")
    return r.username;
  if (component == "password")
    return r.password;
  if (component == "hostname")
    return r.hostname;
  if (component == "port")
    return r.port;
  if (component == "pathname")
    return r.pathname;
  if (component == "search")
    return r.search;
  return r.hash;
}

bool listed(const json& entry, const char* key, std::string_view component) {
  if (!entry.contains(key))
    return false;
  // entry[key] is an array of component names.
  for (const auto& item : entry[key]) {
    if (item == component)
      return true;
  }
  return false;
}

// The pattern string a component should compile to when the case does not give it: the
// dictionary's own text, a wildcard after an earlier given component, the base URL's value, or
// a wildcard.
std::string default_expected_pattern(const json& entry, std::string_view component) {
  const json& args = entry["pattern"];
  // Components listed as exactly empty are expected to be "", ahead of every other rule.
  if (listed(entry, "exactly_empty_components", component))
    return "";
  const bool dict = !args.empty() && args[0].is_object();
  // Dictionary text that is given and not empty is expected unchanged. Empty text falls through to
  // the later rules.
  if (dict && args[0].contains(component) && !args[0][component].get<std::string>().empty()) {
    return args[0][component].get<std::string>();
  }
  // For each component, the components whose presence in a dictionary makes it a wildcard.
  // Username and password have none.
  static const std::map<std::string, std::vector<std::string>, std::less<>> earlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  if (dict) {
    // find always succeeds, since every component name comes from kComponents.
    for (const std::string& c : earlier.find(component)->second) {
      if (args[0].contains(c))
        return "*";
    }
  }
  std::optional<std::string> base;
  if (dict && args[0].contains("baseURL"))
    base = args[0]["baseURL"].get<std::string>();
  if (!dict && args.size() > 1 && args[1].is_string())
    base = args[1].get<std::string>();
  // The base URL never supplies an expected username or password.
  if (base && component != "username" && component != "password") {
    auto url = url::Url::parse(*base);
    if (url) {
      if (component == "protocol")
        return std::string(url->scheme());
      if (component == "hostname")
        return std::string(url->hostname());
      if (component == "port")
        return url->port() ? std::to_string(*url->port()) : "";
      if (component == "pathname")
        return std::string(url->path());
      if (component == "search")
        return std::string(url->query().value_or(""));
      if (component == "hash")
        return std::string(url->fragment().value_or(""));
    }
  }
  // With no dictionary text, earlier component or base value, the component is a wildcard.
  return "*";
}

// Accepts the same input forms as construct: nothing, a dictionary, or a string with an optional
// base.
std::optional<UrlPatternResult> run_exec(const UrlPattern& pattern, const json& inputs) {
  if (inputs.empty())
    return pattern.exec(UrlPatternInit{});
  if (inputs[0].is_object())
    return pattern.exec(init_from(inputs[0]));
  std::optional<std::string> base;
  if (inputs.size() > 1)
    base = inputs[1].get<std::string>();
  return pattern.exec(inputs[0].get<std::string>(), base);
}

bool run_test(const UrlPattern& pattern, const json& inputs) {
  if (inputs.empty())
    return pattern.test(UrlPatternInit{});
  if (inputs[0].is_object())
    return pattern.test(init_from(inputs[0]));
  std::optional<std::string> base;
  if (inputs.size() > 1)
    base = inputs[1].get<std::string>();
  return pattern.test(inputs[0].get<std::string>(), base);
}

json groups_json(const ComponentResult& result) {
  json groups = json::object();
  for (const auto& [name, value] : result.groups) {
    // A group that matched nothing becomes JSON null.
    groups[name] = value ? json(*value) : json();
  }
  return groups;
}

// Runs one case; the failure description, or empty when it passed.
std::string run_case(const json& entry) {
  std::ostringstream why;
  // An expected_obj of "error" means the constructor must fail; nothing else is checked.
  const bool expect_error = entry.value("expected_obj", json()) == "error";
  auto pattern = construct(entry["pattern"]);
  if (expect_error)
    return pattern ? "constructed, expected an error" : "";
  if (!pattern)
    return "construction failed: " + pattern.error();
  // A missing expected_obj becomes an empty object, so every component falls back to its default
  // expected pattern.
  const json expected_obj = entry.value("expected_obj", json::object());
  for (const char* component : kComponents) {
    const std::string expected = expected_obj.contains(component)
                                     ? expected_obj[component].get<std::string>()
                                     : default_expected_pattern(entry, component);
    const std::string& actual = pattern_of(*pattern, component);
    if (actual != expected) {
      why << component << " pattern `" << actual << "`, expected `" << expected << "`; ";
    }
  }
  // Cases without inputs check only the compiled pattern strings.
  if (!entry.contains("inputs"))
    return why.str();
  const json& inputs = entry["inputs"];
  const json& expected_match = entry["expected_match"];
  const bool matched = run_test(*pattern, inputs);
  // An expected_match object means a match; null means no match.
  if (matched != expected_match.is_object()) {
    why << "test() gave " << matched << "; ";
  }
  const auto result = run_exec(*pattern, inputs);
  if (result.has_value() != expected_match.is_object()) {
    why << "exec() " << (result ? "matched" : "did not match") << "; ";
    // Returns early because the per-component comparison needs exec and the expected data to agree
    // on whether there was a match.
    return why.str();
  }
  if (!result)
    return why.str();
  for (const char* component : kComponents) {
    json expected;
    if (expected_match.contains(component)) {
      expected = expected_match[component];
    } else {
      // A component the expected match omits should have empty input and, unless listed as exactly
      // empty, a "0" group holding "" from its wildcard.
      expected = {{"input", ""}, {"groups", json::object()}};
      if (!listed(entry, "exactly_empty_components", component))
        expected["groups"]["0"] = "";
    }
    const ComponentResult& actual = result_of(*result, component);
    const json actual_json = {{"input", actual.input}, {"groups", groups_json(actual)}};
    if (actual_json != expected) {
      why << component << " result " << actual_json.dump() << ", expected " << expected.dump()
          << "; ";
    }
  }
  return why.str();
}

TEST(UrlPatternWpt, TestData) {
  const char* dir = CONFORMANCE_DATA_DIR;
  const std::string path = std::string(dir) + "/wpt-2026/urlpatterntestdata.json";
  std::ifstream file(path);
  if (!file) {
    const char* ci = std::getenv("CI");
    // With CI set to "true", missing data fails the test; elsewhere the test is skipped.
    if (ci && std::string_view(ci) == "true")
      FAIL() << "conformance data missing: " << path;
    GTEST_SKIP() << "conformance data missing: " << path;
  }
  std::stringstream text;
  text << file.rdbuf();
  // Lone surrogates are replaced before parsing, because the JSON reader rejects them.
  const json cases = json::parse(replace_lone_surrogates(text.str()));

  int passed = 0, left_out_count = 0, with_regexp = 0, with_regexp_passed = 0;
  std::map<std::string, int> left_out_by_reason;
  for (const json& entry : cases) {
    const std::string failure = run_case(entry);
    // The pattern is built again only to count cases with regular-expression groups for the
    // summary.
    const auto pattern = construct(entry["pattern"]);
    if (pattern && pattern->has_regexp_groups()) {
      ++with_regexp;
      with_regexp_passed += failure.empty();
    }
    const LeftOut* out = left_out(entry);
    // Left-out cases never fail the test; one that passes is printed so its entry can be removed.
    if (out) {
      ++left_out_count;
      ++left_out_by_reason[out->reason];
      if (failure.empty())
        std::cout << "left out but passing: " << out->pattern << "\n";
      continue;
    }
    if (failure.empty()) {
      ++passed;
      continue;
    }
    // Each failing case is reported with its JSON and every mismatch found, and the loop goes on
    // to the next case.
    ADD_FAILURE() << entry.dump() << "\n  " << failure;
  }
  std::cout << "URL Pattern conformance: " << passed << " of " << cases.size() << " passed, "
            << left_out_count
            << " left out; compiled with regular-expression groups: " << with_regexp_passed
            << " of " << with_regexp << " passed\n";
  for (const auto& [reason, count] : left_out_by_reason) {
    std::cout << "  left out (" << count << "): " << reason << "\n";
  }
}

}  // namespace
}  // namespace fw::urlpattern
