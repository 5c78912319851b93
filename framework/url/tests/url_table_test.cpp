/*
 * Checks the URL parser through tables and fixed cases. Each ParseCase row is parsed with
 * Url::parse, compared component by component, and then parsed again from its own href. The
 * plain-URL fast path, parse_plain_url, is held against parse_with_state_machine on the table, on
 * fixed lists and over a corpus. When the fast path stops partway, finish_with_state_machine
 * resumes from the PlainStop it filled in. Further tests cover host mapping, opaque paths, base
 * resolution, user info and origin, default ports and form-urlencoded pairs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/url/parser.h"
#include "framework/url/tests/same_components.h"
#include "framework/url/url.h"

namespace fw::url {
namespace {

// A single nullopt value that converts to an absent optional of any type, so rows can leave out a
// port, a host kind, a query or a fragment.
constexpr std::nullopt_t kNone = std::nullopt;

struct ParseCase {
  std::string_view input;
  std::string_view href;
  std::string_view scheme;
  std::optional<HostKind> host_kind;
  std::string_view hostname;
  std::optional<std::uint16_t> port;
  std::optional<std::uint16_t> port_or_default;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

const ParseCase kParseCases[] = {
    // Custom schemes: the scheme is lower-cased, the host is kept as written.
    {"EXAMPLEAPP://auth/callback?code=abc", "exampleapp://auth/callback?code=abc", "exampleapp",
     HostKind::Opaque, "auth", kNone, kNone, "/callback", "code=abc", kNone},
    {"exampleapp://AUTH/callback", "exampleapp://AUTH/callback", "exampleapp", HostKind::Opaque,
     "AUTH", kNone, kNone, "/callback", kNone, kNone},
    {"exampleapp:auth/callback?code=abc", "exampleapp:auth/callback?code=abc", "exampleapp", kNone,
     "", kNone, kNone, "auth/callback", "code=abc", kNone},
    {"exampleapp://auth:7/callback/?code=a#x", "exampleapp://auth:7/callback/?code=a#x",
     "exampleapp", HostKind::Opaque, "auth", 7, 7, "/callback/", "code=a", "x"},
    // Special schemes: default ports vanish, hosts are lower-cased, dot segments resolve.
    {"https://console.example.test:443/session/1", "https://console.example.test/session/1",
     "https", HostKind::Domain, "console.example.test", kNone, 443, "/session/1", kNone, kNone},
    {"https://CONSOLE.Example.TEST/x", "https://console.example.test/x", "https", HostKind::Domain,
     "console.example.test", kNone, 443, "/x", kNone, kNone},
    {"https://h:8443/", "https://h:8443/", "https", HostKind::Domain, "h", 8443, 8443, "/", kNone,
     kNone},
    {"http://h:80/", "http://h/", "http", HostKind::Domain, "h", kNone, 80, "/", kNone, kNone},
    {"wss://h:443", "wss://h/", "wss", HostKind::Domain, "h", kNone, 443, "/", kNone, kNone},
    {"ftp://h:21/f", "ftp://h/f", "ftp", HostKind::Domain, "h", kNone, 21, "/f", kNone, kNone},
    {"https://h/session/../x", "https://h/x", "https", HostKind::Domain, "h", kNone, 443, "/x",
     kNone, kNone},
    {"https://h/a/./b/%2E%2e/c", "https://h/a/c", "https", HostKind::Domain, "h", kNone, 443,
     "/a/c", kNone, kNone},
    {"https://H.example:08443", "https://h.example:8443/", "https", HostKind::Domain, "h.example",
     8443, 8443, "/", kNone, kNone},
    {"https://h:0443/x", "https://h/x", "https", HostKind::Domain, "h", kNone, 443, "/x", kNone,
     kNone},
    {"http://h.?x#y", "http://h./?x#y", "http", HostKind::Domain, "h.", kNone, 80, "/", "x", "y"},
    {"https://a.1b/", "https://a.1b/", "https", HostKind::Domain, "a.1b", kNone, 443, "/", kNone,
     kNone},
    // Query and fragment: absent is not empty.
    {"https://h/p", "https://h/p", "https", HostKind::Domain, "h", kNone, 443, "/p", kNone, kNone},
    {"https://h/p?", "https://h/p?", "https", HostKind::Domain, "h", kNone, 443, "/p", "", kNone},
    {"https://h/p?#", "https://h/p?#", "https", HostKind::Domain, "h", kNone, 443, "/p", "", ""},
    {"https://console.example.test/__native/check-for-updates",
     "https://console.example.test/__native/check-for-updates", "https", HostKind::Domain,
     "console.example.test", kNone, 443, "/__native/check-for-updates", kNone, kNone},
    // Hosts of other kinds.
    {"http://0x7f.1/", "http://127.0.0.1/", "http", HostKind::Ipv4, "127.0.0.1", kNone, 80, "/",
     kNone, kNone},
    {"http://[0:0::1]:8080/", "http://[::1]:8080/", "http", HostKind::Ipv6, "[::1]", 8080, 8080,
     "/", kNone, kNone},
    {"https://b\xC3\xBC"
     "cher.example/",
     "https://xn--bcher-kva.example/", "https", HostKind::Domain, "xn--bcher-kva.example", kNone,
     443, "/", kNone, kNone},
    {"file:///C|/a/../..", "file:///C:/", "file", HostKind::Empty, "", kNone, kNone, "/C:/", kNone,
     kNone},
    // Surrounding spaces are stripped; tabs and newlines inside are dropped.
    {"  https://h/a\tb\n ", "https://h/ab", "https", HostKind::Domain, "h", kNone, 443, "/ab",
     kNone, kNone},
};

// gtest uses this to print a parameter in failure messages and test listings, so only the input is
// shown, not the whole row.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.input;
}

class ParseTest : public testing::TestWithParam<ParseCase> {};

// Every row of kParseCases runs through both tests of this fixture.
TEST_P(ParseTest, Components) {
  const ParseCase& c = GetParam();
  const std::string input(c.input);
  const Result<Url> url = Url::parse(input);
  // The streamed error is only evaluated when the assertion fails, which means only when the
  // result holds an error.
  ASSERT_TRUE(url.ok()) << url.error();
  EXPECT_EQ(url->href(), c.href);
  EXPECT_EQ(url->scheme(), c.scheme);
  // has_host must agree with whether the row expects a host kind at all.
  EXPECT_EQ(url->has_host(), c.host_kind.has_value());
  EXPECT_EQ(url->host_kind(), c.host_kind);
  EXPECT_EQ(url->hostname(), c.hostname);
  EXPECT_EQ(url->port(), c.port);
  EXPECT_EQ(url->port_or_default(), c.port_or_default);
  EXPECT_EQ(url->path(), c.path);
  EXPECT_EQ(url->query(), c.query);
  EXPECT_EQ(url->fragment(), c.fragment);
  // The serialization parses back to itself.
  const Result<Url> again = Url::parse(url->href());
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(*again, *url);
}

// The fast path for plain http(s) URLs gives what the state machine gives, component by
// component, or leaves the input to it.
TEST_P(ParseTest, FastPathAgrees) {
  const ParseCase& c = GetParam();
  // A nullopt result means the fast path declined the input, which is not a failure, so the row
  // adds nothing here.
  const std::optional<Url> plain = parse_plain_url(c.input);
  if (!plain) {
    return;
  }
  // No base is used, matching the fast path, which never takes one.
  const Result<Url> full = parse_with_state_machine(c.input, nullptr);
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(plain->href(), full->href());
  EXPECT_EQ(plain->hostname(), full->hostname());
  EXPECT_EQ(plain->host_kind(), full->host_kind());
  EXPECT_EQ(plain->port(), full->port());
  EXPECT_EQ(plain->path(), full->path());
  EXPECT_EQ(plain->query(), full->query());
  EXPECT_EQ(plain->fragment(), full->fragment());
}

// Instantiates both parameterized tests once per row, in table order.
INSTANTIATE_TEST_SUITE_P(Table, ParseTest, testing::ValuesIn(kParseCases));

// The fast path against the state machine over the fuzz corpus and the sample URLs, each also
// with its letters in upper case, a port, and cut short at every length: wherever the fast path
// takes an input, both give the same URL, with and without a base.
TEST(UrlTest, FastPathAgreesOverCorpus) {
  // Every corpus file is read whole and in binary mode so that its bytes reach the parser
  // unchanged. The sample URLs are read one per line, and getline drops each '\n'.
  std::vector<std::string> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(URL_CORPUS_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    inputs.push_back(text.str());
  }
  std::ifstream samples(URL_SAMPLES);
  for (std::string line; std::getline(samples, line);) {
    inputs.push_back(line);
  }
  // Guards against empty data: with fewer than 21 inputs, for example an empty corpus folder, the
  // test fails instead of passing on nothing.
  ASSERT_GT(inputs.size(), 20u);
  const Url base = Url::parse("https://h.example:8443/a/b?q#f").value();
  // Counts the accepted prefixes across all variants; the check at the end needs more than 100 so
  // that the comparison is not vacuous.
  std::size_t taken = 0;
  const auto check = [&](const std::string& input) {
    const std::optional<Url> plain = parse_plain_url(input);
    if (!plain) {
      return;
    }
    ++taken;
    // Each accepted input is compared twice, without a base and with one, so an input the fast
    // path takes must come out the same whatever the base is.
    for (const Url* with : {static_cast<const Url*>(nullptr), &base}) {
      const Result<Url> full = parse_with_state_machine(input, with);
      // An ASSERT inside the lambda returns only from the lambda, so a failure ends that input's
      // checks and the loop goes on.
      ASSERT_TRUE(full.ok()) << input << ": " << full.error();
      EXPECT_TRUE(same_components(*plain, *full))
          << input << " gives " << plain->href() << ", the state machine " << full->href();
    }
  };
  for (const std::string& input : inputs) {
    std::string upper = input;
    for (char& c : upper) {
      // ASCII-only upper-casing: 'h' (104) minus 32 gives 'H' (72). Every other byte, including
      // those of multi-byte UTF-8, is left as it is.
      c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    std::string with_port = input;
    if (const std::size_t slash = with_port.find('/', with_port.find("://") + 3);
        with_port.find("://") != std::string::npos && slash != std::string::npos) {
      with_port.insert(slash, ":0443");
    }
    // Three variants, each cut at every length from 0 to its size inclusive. An n-byte variant
    // gives n + 1 checks, from the empty string up to the whole input.
    for (const std::string& variant : {input, upper, with_port}) {
      for (std::size_t length = 0; length <= variant.size(); ++length) {
        check(variant.substr(0, length));
      }
    }
  }
  EXPECT_GT(taken, 100u);
}

// The kinds of input the fast path takes whole: it gives the state machine's serialization.
TEST(UrlTest, FastPathTakes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"http://192.168.1.20:8080/api", "http://192.168.1.20:8080/api"},
      {"http://0.0.0.0/", "http://0.0.0.0/"},
      {"https://h/search?q=a b&c=\x27", "https://h/search?q=a%20b&c=%27"},
      {"foo://h/p?q=a b&c='", "foo://h/p?q=a%20b&c='"},
      {"HTTPS://WWW.Example.COM:443/a/../b/./Index.html?x=1",
       "https://www.example.com/b/Index.html?x=1"},
      {"https://h/a/b/%2E%2e", "https://h/a/"},
      {"https://h/a/.", "https://h/a/"},
      {"https://h/..", "https://h/"},
      {"https://h/a/..?q", "https://h/?q"},
      {"foo://h/a\\b/../c", "foo://h/c"},
      {"foo://h/..", "foo://h/"},
      {"https://h/p q<>`{}^\"#f g`<", "https://h/p%20q%3C%3E%60%7B%7D%5E%22#f%20g%60%3C"},
      {"https://h/a\x01"
       "b?c\x7F#d\x1F"
       "e",
       "https://h/a%01b?c%7F#d%1Fe"},
      {"https://h/..a/.b/a./%2ex", "https://h/..a/.b/a./%2ex"},
      {"https://h:0/", "https://h:0/"},
      {"foo://h:0/", "foo://h:0/"},
      {"FILE:///C:/Users/x.exe?q#f", "file:///C:/Users/x.exe?q#f"},
      {"file:///C|/x", "file:///C:/x"},
      {"file:///c|", "file:///c:"},
      {"file:///C|x/y", "file:///C|x/y"},
      {"file:///x/C|/y", "file:///x/C|/y"},
      {"file:///", "file:///"},
      {"file:////x?q", "file:////x?q"},
  };
  // The ASSERT ends the whole test at the first input the fast path declines.
  for (const auto& [input, href] : cases) {
    const std::optional<Url> plain = parse_plain_url(input);
    ASSERT_TRUE(plain.has_value()) << input;
    EXPECT_EQ(plain->href(), href) << input;
    const Result<Url> full = parse_with_state_machine(input, nullptr);
    ASSERT_TRUE(full.ok()) << input;
    EXPECT_TRUE(same_components(*plain, *full)) << input << ": " << full->href();
  }
}

// What the fast path leaves to the state machine.
TEST(UrlTest, FastPathLeaves) {
  // Each of these must be declined by the fast path. Declining is not refusal: the state machine
  // still parses them.
  const std::string_view inputs[] = {
      "http://1.2.3.4./", "http://01.2.3.4/",     "http://1.2.3/",       "http://0x7f.0.0.1/",
      "https://h/a\\b",   "https://h/a\tb",       "https://h/\xC3\xA9",  "https://u@h/",
      "file://h/x",       "file:///C:/..",        "file:///C:/a/%2e%2E", "file:/x",
      "https://h/p ",     "https://b\xC3\xBC.x/", "mailto:a@b",          "https://[::1]/",
      "https://h%41/",
  };
  for (std::string_view input : inputs) {
    EXPECT_FALSE(parse_plain_url(input).has_value()) << input;
  }
}

// Where the fast path gives up only in the path, query or fragment, the state machine goes on
// from there and gives what it gives when it reads the input from the start.
TEST(UrlTest, StateMachineTakesOverLate) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://H.example:8443/a\\b/../c", "https://h.example:8443/a/c"},
      {"https://h/\xC3\xA9?q=\xC3\xBC#\xC3\xA4", "https://h/%C3%A9?q=%C3%BC#%C3%A4"},
      {"file:///C:/a/../..", "file:///C:/"},
      {"file:///C|/a/%2e%2E/b", "file:///C:/b"},
      {"foo://H:7/p?\xC3\xA9", "foo://H:7/p?%C3%A9"},
      {"http://10.0.0.1:80/\xE2\x82\xAC", "http://10.0.0.1/%E2%82%AC"},
  };
  const Url base = Url::parse("https://other.example/x/y").value();
  for (const auto& [input, href] : cases) {
    // Filled in by the declined parse_plain_url call and handed to finish_with_state_machine,
    // which resumes from where the fast path stopped.
    PlainStop stop;
    ASSERT_FALSE(parse_plain_url(input, &stop).has_value()) << input;
    ASSERT_NE(stop.tail_at, 0u) << input;
    const Result<Url> finished = finish_with_state_machine(input, stop);
    const Result<Url> full = parse_with_state_machine(input, nullptr);
    ASSERT_TRUE(finished.ok() && full.ok()) << input;
    EXPECT_EQ(finished->href(), href) << input;
    EXPECT_TRUE(same_components(*finished, *full)) << input << ": " << full->href();
    // Every input here is absolute, so parsing against an unrelated base must give what the state
    // machine gives with none.
    const Result<Url> parsed = Url::parse(input, &base);
    ASSERT_TRUE(parsed.ok()) << input;
    EXPECT_TRUE(same_components(*parsed, *full)) << input;
  }
  // A tab in the tail is dropped by the state machine's first steps: it starts over.
  const Result<Url> with_tab = Url::parse("https://h/\xC3\xA9\tx");
  ASSERT_TRUE(with_tab.ok());
  EXPECT_EQ(with_tab->href(), "https://h/%C3%A9x");
  // Invalid UTF-8 in the tail is replaced before anything is read.
  const Result<Url> invalid = Url::parse("https://h/\xC3?\xFF");
  ASSERT_TRUE(invalid.ok());
  EXPECT_EQ(invalid->href(), "https://h/%EF%BF%BD?%EF%BF%BD");
}

TEST(UrlTest, RefusesBadInput) {
  const std::string_view inputs[] = {
      "",
      "auth/callback",
      "https://",
      "https://h:65536/",
      "https://h:8x/",
      "https://exa mple/",
      "https://[::1/",
      "http://1.2.3.256/",
      "https://xn--a.\xC3\xA9/",  // a non-ASCII domain is checked whole: "xn--a" is bad
      "https://\xE2\x80\xA2%/",   // mapped, then "%" is a forbidden domain code point
      "https://a\xEF\xBC\x8F"
      "b/",                                     // full-width "/": mapped to "/", then refused
      "https://\xF0\x9F\x98\x80\xE2\x80\x8D/",  // a joiner needs a virama before it
      "https://user@/",
      "exampleapp://a b/",
  };
  for (std::string_view input : inputs) {
    EXPECT_FALSE(Url::parse(input).ok()) << input;
  }
}

// Hosts through UTS #46 as the URL Standard sets it up: no hyphen, length or STD3 checks, the
// forbidden code points looked for in the result; ASCII domains only lower-cased; and the space
// before the query or fragment of an opaque path kept as "%20".
TEST(UrlTest, HostsAndOpaquePaths) {
  // Besides the expected href, each result must parse back to an equal Url. In "non-special:opaque
  // ?hi", only the last of the two spaces before "?" becomes "%20". With "x" after the spaces,
  // neither space is last, so both are kept.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://\xE2\x99\xA5.net/", "https://xn--g6h.net/"},
      {"https://\xC3\xA9-/", "https://xn----9fa/"},
      {"https://a*\xC3\xA9/", "https://xn--a*-cja/"},
      {"https://<\xCC\xB8/", "https://xn--gdh/"},
      {"https://a\xC3\xA9.example/", "https://xn--a-bga.example/"},
      {"https://x0123456789012345678901234567890123456789012345678901234567890\xC3\xA9.example/",
       "https://xn--x0123456789012345678901234567890123456789012345678901234567890-1pf.example/"},
      {"https://B\xC3\xBC"
       "cher.example\xE3\x80\x82"
       "com/",
       "https://xn--bcher-kva.example.com/"},
      {"https://xn--a/", "https://xn--a/"},
      {"http://a.b.c.XN--pokxncvks", "http://a.b.c.xn--pokxncvks/"},
      {"file://xn--/p", "file://xn--/p"},
      {"https://-x.xn--zca/", "https://-x.xn--zca/"},
      {"non-special:opaque  ?hi", "non-special:opaque %20?hi"},
      {"non-special:opaque  #hi", "non-special:opaque %20#hi"},
      {"non-special:opaque  x?hi", "non-special:opaque  x?hi"},
      {"non-special:a b", "non-special:a b"},
  };
  for (const auto& [input, href] : cases) {
    const Result<Url> url = Url::parse(input);
    ASSERT_TRUE(url.ok()) << input << ": " << url.error();
    EXPECT_EQ(url->href(), href) << input;
    const Result<Url> again = Url::parse(url->href());
    ASSERT_TRUE(again.ok()) << url->href();
    EXPECT_EQ(*again, *url);
  }
}

// A Punycode label that decodes to another "xn--" label is refused in a domain that goes through
// UTS #46; plain "xn--" labels stay valid, and an all-ASCII domain is only lower-cased.
TEST(UrlTest, PunycodeLabelsInsidePunycode) {
  // An empty href means the input must be refused; otherwise it must parse to that href.
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"https://xn--xn--zca-hia.\xC3\xBC/", kNone},
      {"https://XN--XN--ZCA-HIA.\xC3\xBC/", kNone},
      {"https://\xC3\xBC.xn--xn---epa/", kNone},
      {"https://xn--zca.\xC3\xBC/", "https://xn--zca.xn--tda/"},
      {"https://ab--\xC3\xBC.example/", "https://xn--ab---3ra.example/"},
      {"https://xn--ab---3ra.\xC3\xBC/", "https://xn--ab---3ra.xn--tda/"},
      {"https://xn--xn--zca-hia.example/", "https://xn--xn--zca-hia.example/"},
      {"https://XN--XN---EPA.example/", "https://xn--xn---epa.example/"},
  };
  for (const auto& [input, href] : cases) {
    const Result<Url> url = Url::parse(input);
    if (!href) {
      // The message is built only when the expectation fails, which is when parsing succeeded, so
      // url->href() is reached only on a successful result.
      EXPECT_FALSE(url.ok()) << input << " parsed as " << url->href();
      continue;
    }
    ASSERT_TRUE(url.ok()) << input << ": " << url.error();
    EXPECT_EQ(url->href(), *href) << input;
  }
}

// Against the base path "/session/abc/view": "../x" drops "view" and then "abc", giving
// "/session/x". "?q" keeps the path and replaces the query, and "#f" keeps both. "//other/p" keeps
// only the scheme, and "exampleapp:x" has its own scheme, so the base is not used.
TEST(UrlTest, ResolvesAgainstBase) {
  const Result<Url> base = Url::parse("https://h/session/abc/view?tab=chat#m-1");
  ASSERT_TRUE(base.ok());
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"../x", "https://h/session/x"},
      {"?q", "https://h/session/abc/view?q"},
      {"#f", "https://h/session/abc/view?tab=chat#f"},
      {"//other/p", "https://other/p"},
      {"exampleapp:x", "exampleapp:x"},
  };
  for (const auto& [input, href] : cases) {
    const Result<Url> url = Url::parse(input, &*base);
    ASSERT_TRUE(url.ok()) << input;
    EXPECT_EQ(url->href(), href);
  }
}

TEST(UrlTest, UserInfoAndOrigin) {
  // The last '@' ends the user info, so the first '@' belongs to the password and is encoded as
  // "%40". "%65" in the username is kept, not decoded, and the host is lower-cased.
  const Result<Url> url = Url::parse("https://us%65r:p@ss@CONSOLE.example:444/x");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->username(), "us%65r");
  EXPECT_EQ(url->password(), "p%40ss");
  // host() includes the port because 444 is not https's default.
  EXPECT_EQ(url->host(), "console.example:444");
  EXPECT_EQ(url->origin(), "https://console.example:444");
  // search() is "" when there is no query, unlike query(), which is absent.
  EXPECT_EQ(url->search(), "");
  // A custom scheme gives the opaque origin "null", while a blob: URL takes its origin from the
  // URL it wraps.
  EXPECT_EQ(Url::parse("exampleapp://auth/callback")->origin(), "null");
  EXPECT_EQ(Url::parse("blob:https://h/x")->origin(), "https://h");
}

// "HTTPS" gets no port because default_port matches scheme names exactly and does not lower-case
// them.
TEST(UrlTest, DefaultPorts) {
  const std::pair<std::string_view, std::optional<std::uint16_t>> cases[] = {
      {"http", 80},    {"https", 443},        {"ws", 80},       {"wss", 443}, {"ftp", 21},
      {"file", kNone}, {"exampleapp", kNone}, {"HTTPS", kNone},
  };
  for (const auto& [scheme, port] : cases) {
    EXPECT_EQ(default_port(scheme), port) << scheme;
  }
}

struct FormCase {
  std::string_view input;
  std::vector<std::pair<std::string, std::string>> pairs;
};

// parse_form_urlencoded turns '+' into a space, decodes %XX and skips empty pieces between '&'. A
// name with no '=' gets "", and only the first '=' splits a pair. Malformed escapes such as "%zz"
// or "%4" stay literal, duplicate names keep their order, and a decoded byte that is not valid
// UTF-8 is replaced. "a%2Bb+c" gives "a+b c": the '+' from "%2B" is not turned into a space.
TEST(FormUrlencodedTest, Pairs) {
  const FormCase cases[] = {
      {"scheme=example%61pp", {{"scheme", "exampleapp"}}},
      {"code=a+b", {{"code", "a b"}}},
      {"code=ab%2Dc", {{"code", "ab-c"}}},
      {"&&a=1&&", {{"a", "1"}}},
      {"a", {{"a", ""}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"%FF", {{"\xEF\xBF\xBD", ""}}},
      {"%zz=%4", {{"%zz", "%4"}}},
      {"code=abc&code=def", {{"code", "abc"}, {"code", "def"}}},
      {"=x&y=", {{"", "x"}, {"y", ""}}},
      {"a%2Bb+c=%C3%A9", {{"a+b c", "\xC3\xA9"}}},
      {"", {}},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(parse_form_urlencoded(c.input), c.pairs) << c.input;
  }
}

}  // namespace
}  // namespace fw::url
