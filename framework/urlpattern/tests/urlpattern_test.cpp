/*
 * Tests UrlPattern end to end: matching URL strings and parsed URLs, exec groups, base URL
 * resolution, case folding, rejected patterns, very long inputs and bounded regular-expression
 * groups. Component-level tests check regular-expression groups against ECMAScript semantics, show
 * that re-compiling a component's normalised pattern string gives the same expression, and check
 * that Component::exec agrees with RegexMatcher run on the generated expression. Two more tests
 * count allocations during a repeat match and share one pattern across threads, to show that each
 * thread's match storage and groups stay its own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/urlpattern/component.h"
#include "framework/urlpattern/regex_matcher.h"
#include "framework/urlpattern/tests/allocation_counter.h"
#include "framework/urlpattern/url_pattern.h"

namespace fw::urlpattern {
namespace {

// Gives only protocol, hostname and pathname, so the other components take their defaults shown in
// the constructor-string test.
constexpr std::string_view kSession = "https://console.example.com/session/*";

struct MatchCase {
  std::string_view url;
  bool matches;
};

class SessionPattern : public testing::TestWithParam<MatchCase> {};

TEST_P(SessionPattern, MatchesUrlStringsAndParsedUrls) {
  const auto pattern = UrlPattern::create(kSession);
  ASSERT_TRUE(pattern) << pattern.error();
  // Both inputs must agree: a URL string is parsed by the pattern, a parsed URL is matched as it
  // is.
  EXPECT_EQ(pattern->test(GetParam().url), GetParam().matches);
  const auto url = url::Url::parse(GetParam().url);
  ASSERT_TRUE(url);
  EXPECT_EQ(pattern->test(*url), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionPattern,
    testing::Values(MatchCase{"https://console.example.com/session/", true},
                    MatchCase{"https://console.example.com/session/a/b?x#y", true},
                    MatchCase{"https://console.example.com:443/session/1", true},
                    MatchCase{"https://CONSOLE.example.com/session/1", true},
                    MatchCase{"https://console.example.com/session", false},
                    MatchCase{"https://console.example.com/", false},
                    MatchCase{"https://console.example.com/Session/", false},
                    MatchCase{"https://console.example.com/sessions/", false},
                    MatchCase{"https://console.example.com:8443/session/", false},
                    MatchCase{"http://console.example.com/session/", false},
                    MatchCase{"https://other.example.com/session/", false},
                    MatchCase{"https://example.com/session/", false}));

TEST(UrlPattern, ConstructorStringLeavesLaterComponentsWild) {
  const auto p = UrlPattern::create(kSession);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->protocol(), "https");
  // Username, password, search and hash are absent from the string and become wildcards. Port is
  // "", so only a URL without an explicit port, or with the default port, matches.
  EXPECT_EQ(p->username(), "*");
  EXPECT_EQ(p->password(), "*");
  EXPECT_EQ(p->hostname(), "console.example.com");
  EXPECT_EQ(p->port(), "");
  EXPECT_EQ(p->pathname(), "/session/*");
  EXPECT_EQ(p->search(), "*");
  EXPECT_EQ(p->hash(), "*");
}

TEST(UrlPattern, ExecReportsGroupsInPatternOrder) {
  const auto p = UrlPattern::create("https://:tenant.example.com/:kind/:id?/*");
  ASSERT_TRUE(p) << p.error();
  const auto r = p->exec("https://acme.example.com/ticket/7/a/b");
  ASSERT_TRUE(r);
  using Groups = std::vector<std::pair<std::string, std::optional<std::string>>>;
  EXPECT_EQ(r->hostname.groups, (Groups{{"tenant", "acme"}}));
  EXPECT_EQ(r->pathname.input, "/ticket/7/a/b");
  // Groups appear in pattern order, and the unnamed "*" wildcard is numbered "0".
  EXPECT_EQ(r->pathname.groups, (Groups{{"kind", "ticket"}, {"id", "7"}, {"0", "a/b"}}));
  const auto without_id = p->exec("https://acme.example.com/ticket");
  ASSERT_FALSE(without_id);
  const auto optional_absent =
      UrlPattern::create({.pathname = "/:kind/:id?"})->exec(UrlPatternInit{.pathname = "/ticket"});
  ASSERT_TRUE(optional_absent);
  // An optional group that matched nothing is reported as nullopt, not as an empty string.
  EXPECT_EQ(optional_absent->pathname.groups, (Groups{{"kind", "ticket"}, {"id", std::nullopt}}));
}

TEST(UrlPattern, RelativeInputsResolveAgainstTheirBase) {
  const auto p = UrlPattern::create("/session/*", "https://console.example.com");
  ASSERT_TRUE(p) << p.error();
  EXPECT_TRUE(p->test("/session/1", "https://console.example.com/x"));
  EXPECT_FALSE(p->test("/session/1", "https://other.example.com/"));
  // With no base, "/session/1" is not a URL, so the test returns false instead of matching.
  EXPECT_FALSE(p->test("/session/1"));  // not a URL without a base
}

TEST(UrlPattern, IgnoreCaseFoldsPathSearchAndHash) {
  // `{true}` sets ignore_case, so "Q=1" also matches the search "q=1".
  const auto p = UrlPattern::create({.pathname = "/Session/*", .search = "Q=1"}, {true});
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->test("https://h/SESSION/x?q=1"));
  EXPECT_FALSE(UrlPattern::create({.pathname = "/Session/*"})->test("https://h/session/x"));
}

TEST(UrlPattern, RejectsMalformedPatterns) {
  for (std::string_view bad :
       {"https://h/:a/:a", "https://h/(", "https://h/{a", "https://h/:", "https://h/\\",
        "https://h/((a))", "https://h:99999/", "https://bad host/", "/relative/without/base"}) {
    EXPECT_FALSE(UrlPattern::create(bad)) << bad;
  }
}

// A long URL is matched without deep recursion and in linear time.
TEST(UrlPattern, MatchesVeryLongUrls) {
  const auto p = UrlPattern::create({.pathname = "/session/:rest+"});
  ASSERT_TRUE(p);
  std::string path = "/session";
  // The path is about 800 KB.
  for (int i = 0; i < 100000; ++i)
    path += "/segment";
  EXPECT_TRUE(p->test(UrlPatternInit{.pathname = path}));
  // A 1 MiB query against the "*" search wildcard.
  EXPECT_TRUE(UrlPattern::create(kSession)->test("https://console.example.com/session/?" +
                                                 std::string(1 << 20, 'q')));
}

// A regular-expression group that backtracks without bound is cut off and refused, not matched.
TEST(UrlPattern, RegularExpressionGroupsAreBounded) {
  // The search holds a regular-expression group, so matching goes through the bounded PCRE2
  // matcher.
  const auto p = UrlPattern::create("https://example.com/x?**(x)");
  ASSERT_TRUE(p) << p.error();
  EXPECT_TRUE(p->has_regexp_groups());
  const std::string url = "https://example.com/x?";
  // With 40 'a's a match is found within the limits. A failing search must come back false,
  // whether it simply fails or is cut off by the limits.
  EXPECT_TRUE(p->test(url + std::string(40, 'a') + "x"));
  EXPECT_FALSE(p->test(url + std::string(40, 'a')));
  EXPECT_FALSE(p->test(url + std::string(4000, 'a')));
}

// Regular-expression groups read as ECMAScript (Unicode sets mode) reads them.
struct RegexpCase {
  std::string_view pattern;
  std::string_view input;
  std::optional<std::string_view> group;  // the first group of a match; nothing: no match
};

TEST(UrlPattern, RegularExpressionGroupsFollowEcmascript) {
  // ECMAScript details covered: '.' excludes line terminators such as U+2028, `[^]` matches
  // anything, `[]` matches nothing, `\s` includes U+00A0, `\v` is the vertical tab and not 'v',
  // surrogate-pair escapes form one code point, and `$` matches only at the very end.
  const RegexpCase cases[] = {
      {"(\\d+)", "123", "123"},
      {"(\\d+)", "12a", std::nullopt},
      {"(a|b)+", "abba", "abba"},
      {"(.)", "\n", std::nullopt},
      {"(.)", "\xE2\x80\xA8", std::nullopt},
      {"([^])", "\n", "\n"},
      {"([])x", "x", std::nullopt},
      {"(\\s)", "\xC2\xA0", "\xC2\xA0"},
      {"(\\v)", "v", std::nullopt},
      {"(\\u{1F6B2})", "\xF0\x9F\x9A\xB2", "\xF0\x9F\x9A\xB2"},
      {"(\\uD83D\\uDEB2)", "\xF0\x9F\x9A\xB2", "\xF0\x9F\x9A\xB2"},
      {"(\\x41)", "A", "A"},
      {"(a$)", "a\n", std::nullopt},
      {"((?<n>a)\\k<n>)", "aa", "aa"},
      {"((?=a)[a-c])", "a", "a"},
      {"([a\\-z])", "-", "-"},
      {"((?i:a))", "A", "A"},
  };
  for (const RegexpCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " against " + std::string(c.input));
    // The identity encoder passes fixed text through unchanged, so only the regular expression
    // decides the match.
    const auto component = Component::compile(
        c.pattern, [](std::string_view v) -> Result<std::string> { return std::string(v); },
        default_options());
    ASSERT_TRUE(component) << component.error();
    const auto groups = component->exec(c.input);
    ASSERT_EQ(groups.has_value(), c.group.has_value());
    if (groups) {
      // front() is the first group, the one each case names.
      EXPECT_EQ(groups->front(), c.group);
    }
  }
  // What the Unicode sets mode refuses, and PCRE2 syntax that ECMAScript does not have.
  for (std::string_view bad :
       {"(\\H)",     "(\\m)", "(a{)",   "(a{1)",    "(a**)",         "(a*+)",      "(])",
        "(})",       "([(])", "([a-])", "(\\01)",   "(?P<n>a)",      "(?>a)",      "(?#c)",
        "(\\Qa\\E)", "(\\R)", "(\\K)",  "((?=a)*)", "(\\u{110000})", "([\\q{ab}])"}) {
    const auto component = Component::compile(
        bad, [](std::string_view v) -> Result<std::string> { return std::string(v); },
        default_options());
    EXPECT_FALSE(component) << bad;
  }
}

// A normalised pattern string compiles to the same expression as the pattern it came from.
TEST(UrlPattern, NormalisedPatternStringsCompileAlike) {
  // The identity encoder keeps normalisation from changing fixed text.
  const auto same = [](std::string_view v) -> Result<std::string> { return std::string(v); };
  for (std::string_view text :
       {"{#:name#}*", "{:name}(.*)", ":name*", "{/:a}?*", "/:a\\b", "{a:b}+", "(x)*(y)", "{:a}{:b}",
        ":a(.*)", "*(x)", "/{x}?*", "{/}?:a", "/:a/*?", "{:a.}?x"}) {
    // Each text is compiled under three option sets because the delimiter changes what a wildcard
    // or a named group may match.
    for (const Options& options : {default_options(), pathname_options(), hostname_options()}) {
      SCOPED_TRACE(std::string(text) + " with delimiter `" + options.delimiter + "`");
      const auto first = Component::compile(text, same, options);
      ASSERT_TRUE(first) << first.error();
      // Compiling the normalised string must give back the same string, expression and group
      // names, so pattern() is a fixed point.
      const auto again = Component::compile(first->pattern(), same, options);
      ASSERT_TRUE(again) << first->pattern() << ": " << again.error();
      EXPECT_EQ(again->pattern(), first->pattern());
      EXPECT_EQ(again->regexp(), first->regexp());
      EXPECT_EQ(again->group_names(), first->group_names());
    }
  }
}

// The compiled matcher gives what the generated regular expression gives.
struct EquivalenceCase {
  std::string_view pattern;
  std::vector<std::string_view> inputs;
  // Pathname options are the default, since most cases are paths.
  Options options = pathname_options();
};

Options ignoring_case(Options options) {
  options.ignore_case = true;
  return options;
}

class MatcherEquivalence : public testing::TestWithParam<EquivalenceCase> {};

TEST_P(MatcherEquivalence, AgreesWithTheGeneratedRegularExpression) {
  const auto component = Component::compile(
      GetParam().pattern, [](std::string_view v) -> Result<std::string> { return std::string(v); },
      GetParam().options);
  ASSERT_TRUE(component) << component.error();
  const auto regex = RegexMatcher::compile(component->regexp(), GetParam().options.ignore_case);
  ASSERT_TRUE(regex) << regex.error();
  for (std::string_view input : GetParam().inputs) {
    SCOPED_TRACE(std::string(input) + " against " + component->regexp());
    // One capture slot per group name, so RegexMatcher reports exactly the groups Component::exec
    // names.
    std::vector<Capture> captures(component->group_names().size());
    std::optional<Groups> expected;
    // No match leaves `expected` empty, so Component::exec and test must also report no match for
    // that input.
    if (regex->match(input, captures))
      expected = groups_of(input, captures);
    EXPECT_EQ(component->exec(input), expected);
    EXPECT_EQ(component->test(input), expected.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, MatcherEquivalence,
    testing::Values(
        EquivalenceCase{"/session/*", {"/session/", "/session/a/b", "/session", "/", ""}},
        EquivalenceCase{"/*", {"", "/", "/x/y", "x"}},
        EquivalenceCase{"/:a/:b", {"/x/y", "/x/y/", "/x", "//y", "/xy/z"}},
        EquivalenceCase{"/:a:b", {"/xyz", "/x", "/x/y"}},
        EquivalenceCase{"/:a?/:b", {"/x/y", "/y", "//y"}},
        EquivalenceCase{"/:a*", {"", "/", "/x", "/x/y/z", "/x//y"}},
        EquivalenceCase{"/:a+", {"", "/", "/x", "/x/y/z"}},
        EquivalenceCase{"{/:a}*/end", {"/end", "/x/end", "/x/y/end", "/x/y"}},
        EquivalenceCase{"/*/*", {"/a/b/c", "/a", "//"}}, EquivalenceCase{"/**", {"/", "/a/b"}},
        EquivalenceCase{"/{x}?y", {"/xy", "/y", "/x"}},
        EquivalenceCase{"/{ab}*c", {"/c", "/abc", "/ababc", "/abac"}},
        EquivalenceCase{"/{ab}+c", {"/c", "/abc", "/ababc"}},
        EquivalenceCase{"{a:x.}+b", {"ab", "a1.b", "a1.a2.b", "a1.a2."}},
        EquivalenceCase{"/files/:name.:ext", {"/files/a.b", "/files/a.b.c", "/files/a"}},
        EquivalenceCase{"/:a-*", {"/x-", "/x-y/z", "/x"}},
        EquivalenceCase{"/session/:id/*",
                        {"/session/8f/files", "/session/8f/", "/session/8f", "/session//x",
                         "/session/a/b/c", "/session/a\nb/c", "/session/a/b\nc"}},
        EquivalenceCase{"/:kind/:id", {"/a/b", "/a/b/", "/a", "/a//b", "//b", "/a/b/c"}},
        EquivalenceCase{"/*.txt", {"/a.txt", "/a/b.txt", "/.txt", "/txt", "/a.txt.txt", ".txt"}},
        EquivalenceCase{"/a/*/:b", {"/a/x/y", "/a/x/y/z", "/a//y", "/a/x"}},
        EquivalenceCase{"/:a/*/*", {"/a/b/c", "/a/b/c/d", "/a/b"}},
        EquivalenceCase{"*", {"", "x", "a\rb", "/x/y"}},
        EquivalenceCase{"/exact", {"/exact", "/exac", "/exactly", "/EXACT"}},
        EquivalenceCase{":tenant.example.com",
                        {"acme.example.com", "a.b.example.com", ".example.com", "acme.example.co",
                         "acme/x.example.com"},
                        hostname_options()},
        EquivalenceCase{"*.example.com",
                        {"a.b.example.com", ".example.com", "example.com"},
                        hostname_options()},
        EquivalenceCase{"/Session/:id/*",
                        {"/session/X/y", "/SESSION/x/", "/Sessio", "/session/x"},
                        ignoring_case(pathname_options())},
        EquivalenceCase{":a", {"", "x", "x/y", "a\nb"}, default_options()}),
    [](const testing::TestParamInfo<EquivalenceCase>& info) {
      // Indexed names are used because the pattern strings contain characters GoogleTest does not
      // accept in test names.
      return "case" + std::to_string(info.index);
    });

// Matching allocates nothing once the calling thread has matched, for every kind of pattern a
// permission set holds: fixed text, wildcards, named groups and modifiers.
TEST(UrlPattern, TestingAParsedUrlAllocatesNothing) {
  // The cases cover fixed text, wildcards, named groups, a modifier repeat, a regular-expression
  // group and a non-match.
  const struct {
    std::string_view pattern;
    std::string_view url;
    bool matches;
  } cases[] = {
      {"https://console.example.com/session/*", "https://console.example.com/session/8f/a", true},
      {"https://console.example.com/session/:id/*", "https://console.example.com/session/8f/a",
       true},
      {"https://console.example.com/session/:id/*", "https://console.example.com/session/8f",
       false},
      {"https://:tenant.example.com/:kind/:id?", "https://acme.example.com/ticket/7", true},
      {"https://console.example.com/{:a/}*end", "https://console.example.com/x/y/end", true},
      {"https://console.example.com/:id(\\d+)", "https://console.example.com/12", true},
      {"https://console.example.com/*", "https://console.example.com:8443/x?q=a#f", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " against " + std::string(c.url));
    const auto pattern = UrlPattern::create(c.pattern);
    ASSERT_TRUE(pattern) << pattern.error();
    const auto url = url::Url::parse(c.url);
    ASSERT_TRUE(url);
    ASSERT_EQ(pattern->test(*url), c.matches);  // the thread's first match may set up storage
    // Only the second call is measured, once the thread's reusable match storage exists.
    const std::size_t before = testing_support::allocations_on_this_thread();
    const bool matched = pattern->test(*url);
    const std::size_t allocations = testing_support::allocations_on_this_thread() - before;
    EXPECT_EQ(matched, c.matches);
    // Non-matching cases must also allocate nothing.
    EXPECT_EQ(allocations, 0u);
  }
}

// One pattern shared by several threads, each matching its own URLs: every thread gets its own
// groups, whichever matcher runs.
TEST(UrlPattern, ThreadsMatchingOnePatternGetTheirOwnGroups) {
  for (std::string_view text :
       {"https://console.example.com/session/:id/*", "https://console.example.com/session{/:id}?/*",
        "https://console.example.com/session/:id([0-9]+)/*"}) {
    SCOPED_TRACE(text);
    const auto pattern = UrlPattern::create(text);
    ASSERT_TRUE(pattern) << pattern.error();
    // Ids t*100000+i are distinct across the four threads, so a group leaked from another thread
    // shows up as a wrong id.
    constexpr int kThreads = 4;
    // Each thread writes only its own element, so the counters need no lock.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 2000; ++i) {
          const std::string id = std::to_string(t * 100000 + i);
          const auto url = url::Url::parse("https://console.example.com/session/" + id + "/f");
          const auto result = pattern->exec(*url);
          // Group 0 is the id and group 1 is the "*" wildcard that must hold "f", for all three
          // pattern forms.
          if (!result || result->pathname.groups.at(0).second != id ||
              result->pathname.groups.at(1).second != "f") {
            ++wrong[t];
          }
        }
      });
    }
    // All threads are joined before `wrong` is read, so every count is final.
    for (std::thread& thread : threads)
      thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
  }
}

}  // namespace
}  // namespace fw::urlpattern
