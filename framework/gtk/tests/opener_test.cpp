/*
 * Runs OpenerFacility::open_url in a child process whose HOME and XDG folders all point into a
 * temporary directory, and checks the line that child reports. One test makes a shell script the
 * user's default https handler through a desktop entry and mimeapps.list in that directory. It
 * then checks that each URL, including ones full of shell syntax, reaches the script unchanged as
 * its argument, and that no shell ever ran the URL. The other test installs no handler and expects
 * the open to fail with the system's message.
 */
#include "framework/gtk/opener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "framework/posix/tests/facility_test_support.h"

namespace fw::gtk {
namespace {

namespace testing = posix::testing;
using testing::Helper;
using testing::TempDir;

// Opens FW_TEST_URL in a process of its own, whose environment names the XDG folders to use:
// GIO reads them once per process.
TEST(OpenerHelper, DISABLED_Open) {
  // The DISABLED_ prefix keeps gtest from running this in a normal pass; it runs only when the
  // child is started with this test's name.
  OpenerFacility opener;
  const auto opened = opener.open_url(testing::env_or_empty("FW_TEST_URL"));
  // Both branches of the conditional become a std::string temporary, which lives until the end of
  // the printf call, so c_str() stays valid.
  std::printf("@%s\n", opened ? "opened" : ("failed " + opened.error()).c_str());
}

class OpenerTest : public ::testing::Test {
 protected:
  std::string open_in_helper(const std::string& url) const {
    // Each XDG lookup in the child resolves inside home_, so GIO sees only the entries this
    // fixture wrote there.
    Helper helper({"OpenerHelper.DISABLED_Open",
                   {{"HOME", home_.path()},
                    {"XDG_DATA_HOME", home_.path() + "/data"},
                    {"XDG_CONFIG_HOME", home_.path() + "/config"},
                    {"XDG_DATA_DIRS", home_.path() + "/system-data"},
                    {"XDG_CONFIG_DIRS", home_.path() + "/system-config"},
                    {"FW_TEST_URL", url}},
                   {},
                   ""});
    EXPECT_EQ(helper.finish(), 0);
    const auto reports = helper.reports();
    // An empty string when the child reported nothing, so the caller's comparison fails with a
    // readable value.
    return reports.empty() ? "" : reports.front();
  }

  // A stand-in browser: a desktop entry for a script that writes its one argument to a file,
  // recorded as the user's https handler.
  std::string install_fake_browser() const {
    const std::string record = home_.path() + "/opened-url";
    // The script writes to a .part file and renames it, so the record appears whole; wait_for_file
    // polls for existence and could otherwise read half a write. Quoting "$1" keeps the URL as one
    // argument, and 0755 makes the script executable.
    const std::string script =
        home_.write_file("bin/fake-browser",
                         "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + ".part' && mv '" + record +
                             ".part' '" + record + "'\n",
                         0755);
    // %u in Exec hands the URL to the script as a single argument, and MimeType claims the https
    // scheme.
    home_.write_file("data/applications/fake-browser.desktop",
                     "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" + script +
                         " %u\nMimeType=x-scheme-handler/https;\n");
    home_.write_file("config/mimeapps.list",
                     "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n");
    return record;
  }

  TempDir home_;
};

// Polls up to 200 times at 50 ms, about 10 s in all, before reading whatever is there.
std::string wait_for_file(const std::string& path) {
  for (int i = 0; i < 200 && access(path.c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string contents = testing::read_file(path);
  // Removed so the next URL in the loop waits for a fresh record rather than finding the previous
  // one.
  unlink(path.c_str());
  return contents;
}

TEST_F(OpenerTest, DefaultBrowserReceivesTheExactUrlText) {
  const std::string record = install_fake_browser();
  const std::string marker = home_.path() + "/pwned";
  // A plain URL, then command substitution, quote-breaking text, and percent escapes that must
  // arrive undecoded.
  const std::string urls[] = {
      "https://example.com/",
      "https://example.com/a?x=$(touch " + marker + ")&y=`touch " + marker + "`",
      "https://example.com/'\";touch " + marker + ";'\"#frag",
      "https://example.com/%24%28id%29?q=a%20b&r=%E2%9C%93",
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    EXPECT_EQ(open_in_helper(url), "@opened");
    EXPECT_EQ(wait_for_file(record), url);
  }
  // The marker file would exist if any of the URLs above had been run through a shell.
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "URL text must never reach a shell";
}

TEST_F(OpenerTest, WithoutAHandlerTheSystemRefuses) {
  EXPECT_EQ(open_in_helper("https://example.com/"), "@failed Operation not supported");
}

}  // namespace
}  // namespace fw::gtk
