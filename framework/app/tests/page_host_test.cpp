/*
 * Checks is_local_page on parsed addresses: only the app scheme together with the exact-case
 * Embedded host counts as local. It also checks that network schemes never parse to that host.
 */
#include <gtest/gtest.h>

#include "framework/app/page_host.h"

namespace {

struct Case {
  const char* address;
  bool ours;
};

// Only our scheme with our host is an embedded page; a network page can have neither.
const Case kCases[] = {
    {"app://Embedded/index.html", true},
    {"app://Embedded/assets/badge.png", true},
    {"app://embedded/index.html", false},
    {"app://localhost/index.html", false},
    {"app://Embedded.test/index.html", false},
    {"http://localhost/index.html", false},
    {"http://localhost:8080/index.html", false},
    {"https://localhost/index.html", false},
    {"http://Embedded/index.html", false},
    {"https://embedded/index.html", false},
    {"file:///index.html", false},
};

TEST(PageHost, OurPagesAreOurSchemeAndHostTogether) {
  for (const Case& c : kCases) {
    auto parsed = fw::url::Url::parse(c.address);
    ASSERT_TRUE(parsed) << c.address;
    EXPECT_EQ(fw::app::is_local_page(*parsed), c.ours) << c.address;
  }
}

// For http, https and ws the parsed host never equals local_host, however the address spells its
// case.
TEST(PageHost, NoNetworkAddressCarriesTheLocalHost) {
  for (const char* address : {"http://Embedded/", "https://EMBEDDED/", "ws://Embedded/"}) {
    auto parsed = fw::url::Url::parse(address);
    ASSERT_TRUE(parsed) << address;
    EXPECT_NE(parsed->hostname(), fw::app::local_host) << address;
  }
}

}  // namespace
