/*
 * Exercises the deep-link facility. It checks which launch arguments count as a link and how a
 * later launch replaces the recorded URL and announces it. It also checks how plugin config yields
 * schemes, how the desktop entry quotes its Exec line, and that registration writes the entry and
 * the mimeapps defaults. Registration runs in a child process through the disabled helper, whose
 * printed "@..." line the fixture reads back as its report.
 */
#include "framework/posix/deep_link.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/deep_link_config.h"
#include "framework/os/process.h"
#include "framework/posix/deep_link_desktop_entry.h"
#include "framework/posix/deep_link_registration.h"
#include "framework/posix/tests/facility_test_support.h"
#include "framework/testing/test_app.h"

namespace fw::posix {
namespace {

using app::deep_link_schemes;
using app::DeepLinkSettings;
using testing::Helper;
using testing::TempDir;

constexpr const char* identifier = "com.example.links";

// The identifier, name and scheme list in DeepLinkSettings' field order; only the scheme "example"
// counts as a link.
DeepLinkSettings settings() {
  return {identifier, "Example Links", {"example"}};
}

// Gives nullopt both when get_current fails and when nothing is recorded; a recorded value must
// hold exactly one URL.
std::optional<std::string> current_href(const DeepLinkFacility& links) {
  auto current = links.get_current();
  EXPECT_TRUE(current.ok());
  if (!current.ok() || !current->has_value())
    return std::nullopt;
  EXPECT_EQ((*current)->size(), 1u);
  return std::string((*current)->front().href());
}

struct LaunchCase {
  const char* name;
  std::vector<std::string> command_line;
  std::optional<std::string> url;  // the recorded href, if any
};

// Only cases with exactly one argument of scheme "example", in any case, yield a URL; the
// upper-case case shows the scheme comes back lower-cased.
const LaunchCase launch_cases[] = {
    {"no arguments", {"/usr/bin/app"}, std::nullopt},
    {"empty command line", {}, std::nullopt},
    {"one callback URL",
     {"/usr/bin/app", "example://auth/callback?code=abc"},
     "example://auth/callback?code=abc"},
    {"two arguments", {"/usr/bin/app", "example://auth/callback?code=abc", "x"}, std::nullopt},
    {"URL of another scheme", {"/usr/bin/app", "https://example.com/"}, std::nullopt},
    {"not a URL", {"/usr/bin/app", "not a url"}, std::nullopt},
    {"upper-case scheme",
     {"/usr/bin/app", "EXAMPLE://auth/callback?code=abc"},
     "example://auth/callback?code=abc"},
    {"opaque path", {"/usr/bin/app", "example:hello"}, "example:hello"},
};

TEST(DeepLink, LaunchUrlIsKeptOnlyForExactlyOneArgumentOfAConfiguredScheme) {
  for (const auto& c : launch_cases) {
    SCOPED_TRACE(c.name);
    DeepLinkFacility links;
    links.start(settings(), c.command_line);
    EXPECT_EQ(current_href(links), c.url);
  }
}

TEST(DeepLink, HandOverFollowsTheSameRuleAndAnnouncesOneUrlSynchronously) {
  for (const auto& c : launch_cases) {
    SCOPED_TRACE(c.name);
    DeepLinkFacility links;
    links.start(settings(), {"/usr/bin/app", "example://launch"});
    std::vector<std::string> announced;
    std::vector<std::optional<std::string>> seen_by_listener;
    links.on_open_url([&](std::string_view urls) {
      announced.emplace_back(urls);
      seen_by_listener.push_back(current_href(links));
    });

    links.handle_cli_arguments(c.command_line);

    if (c.url) {
      const std::string expected = nlohmann::json::array({*c.url}).dump();
      EXPECT_EQ(announced, std::vector<std::string>{expected});
      // seen_by_listener captures current_href inside the callback, which shows the record changed
      // before the callback ran.
      EXPECT_EQ(seen_by_listener.front(), c.url) << "the record is replaced before announcing";
      EXPECT_EQ(current_href(links), c.url);
    } else {
      EXPECT_TRUE(announced.empty());
      EXPECT_EQ(current_href(links), "example://launch") << "a non-link keeps the old record";
    }
  }
}

TEST(DeepLink, AnnouncementIsAJsonArrayOfTheSerializedUrl) {
  DeepLinkFacility links;
  links.start(settings(), {});
  std::string announced;
  links.on_open_url([&](std::string_view urls) { announced = urls; });
  links.handle_cli_arguments({"/app", "example://auth/callback?code=a\"b c"});
  // The quote and space come out as %22 and %20, so the array holds the serialized URL, not the
  // raw argument.
  EXPECT_EQ(announced, R"(["example://auth/callback?code=a%22b%20c"])");
}

TEST(DeepLinkConfig, SchemesComeFromDesktopSchemes) {
  struct Case {
    const char* json;
    std::vector<std::string> schemes;
  };
  // Absent or null config gives no schemes; names are lower-cased ("Example" to "example") and may
  // contain "+", "-" and ".".
  const Case cases[] = {
      {"null", {}},
      {"{}", {}},
      {R"({"desktop": {}})", {}},
      {R"({"mobile": [], "desktop": {"schemes": []}})", {}},
      {R"({"desktop": {"schemes": ["Example", "x-other+v1.2"]}})", {"example", "x-other+v1.2"}},
  };
  for (const auto& c : cases) {
    auto schemes = deep_link_schemes(nlohmann::json::parse(c.json));
    ASSERT_TRUE(schemes.ok()) << c.json << ": " << schemes.error();
    EXPECT_EQ(*schemes, c.schemes) << c.json;
  }
  // Wrong JSON types, a space, a leading digit and a string carrying a newline plus a
  // desktop-entry key are all refused.
  for (const char* bad :
       {R"([])", R"({"desktop": []})", R"({"desktop": {"schemes": "example"}})",
        R"({"desktop": {"schemes": [1]}})", R"({"desktop": {"schemes": ["two words"]}})",
        R"({"desktop": {"schemes": ["1abc"]}})", R"({"desktop": {"schemes": ["a;b\nExec=x"]}})"}) {
    EXPECT_FALSE(deep_link_schemes(nlohmann::json::parse(bad)).ok()) << bad;
  }
}

TEST(DeepLink, InitializeReadsThePluginEntryOfItsName) {
  app::Config config;
  config.identifier = identifier;
  config.plugins["deep-link"] = nlohmann::json::parse(R"({"desktop": {"schemes": ["example"]}})");
  {
    fw::testing::TestApp test_app;
    auto app = test_app.with_config(config).app();
    DeepLinkFacility links;
    ASSERT_TRUE(links.initialize(app).ok());
    links.handle_cli_arguments({"/app", "example://x"});
    EXPECT_EQ(current_href(links), "example://x");
  }
  // The second half reuses config with a non-object desktop value, which initialize must reject.
  config.plugins["deep-link"] = nlohmann::json::parse(R"({"desktop": 1})");
  fw::testing::TestApp test_app;
  auto app = test_app.with_config(config).app();
  EXPECT_FALSE(DeepLinkFacility().initialize(app).ok());
}

TEST(DesktopEntry, TextAndExecQuoting) {
  // Exec quotes the path because of its space and appends %u for one URL; the tab in the name is
  // written as the escape \t.
  EXPECT_EQ(desktop_entry_text({"/opt/My App/bin/app", "My\tApp", {"example", "other"}}),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=My\\tApp\n"
            "Exec=\"/opt/My App/bin/app\" %u\n"
            "NoDisplay=true\n"
            "MimeType=x-scheme-handler/example;x-scheme-handler/other;\n");
  struct Case {
    const char* argument;
    const char* exec_value;  // as it stands in the file
  };
  const Case cases[] = {
      {"/usr/bin/app", R"("/usr/bin/app")"},
      {"/a b/$HOME/`id`", R"("/a b/\\$HOME/\\`id\\`")"},
      {R"(/q"uote\back)", R"("/q\\"uote\\\\back")"},
      {"/100%/app", R"("/100%%/app")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop_string_value(desktop_exec_argument(c.argument)), c.exec_value) << c.argument;
  }
}

// GIO reads the Exec line back to the very program path, whatever it holds, and hands the URL
// over as one argument.
TEST(DesktopEntry, GioStartsTheQuotedProgramWithTheUrl) {
  TempDir dir;
  const std::string record = dir.path() + "/record";
  // The program's file name holds spaces, $, backticks and both quote kinds, so GIO can start it
  // only when the quoting is exact. The script writes $0 and $1 to a .part file and renames it, so
  // the record appears whole.
  const std::string program =
      dir.write_file("we ird $HOME `x` \"q\" 'a' \\b/handler",
                     "#!/bin/sh\nprintf '%s\\n%s' \"$0\" \"$1\" > \"" + record +
                         ".part\" && mv \"" + record + ".part\" \"" + record + "\"\n",
                     0755);
  const std::string entry =
      dir.write_file("handler.desktop", desktop_entry_text({program, "Handler", {"example"}}));
  g_autoptr(GDesktopAppInfo) info = g_desktop_app_info_new_from_filename(entry.c_str());
  ASSERT_NE(info, nullptr);
  // Had the URL passed through a shell, $(touch ...) would create pwned; the last check expects
  // that file absent.
  const std::string url = "example://x/$(touch " + dir.path() + "/pwned)";
  // A one-element list built on the stack, with both links null.
  GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
  g_autoptr(GError) error = nullptr;
  ASSERT_TRUE(g_app_info_launch_uris(G_APP_INFO(info), &uris, nullptr, &error)) << error->message;
  // Waits up to 200 × 50 ms = 10 s for the asynchronously launched script to write its record.
  for (int i = 0; i < 200 && access(record.c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(testing::read_file(record), program + "\n" + url);
  EXPECT_NE(access((dir.path() + "/pwned").c_str(), F_OK), 0);
}

// Registers in a process of its own, whose environment names fresh XDG folders: GIO reads them
// once per process.
TEST(DeepLinkHelper, DISABLED_Register) {
  DeepLinkFacility links;
  links.start({identifier, "Example Links",
               nlohmann::json::parse(testing::env_or_empty("FW_TEST_SCHEMES"))
                   .get<std::vector<std::string>>()},
              {});
  const auto registered = links.register_all();
  // The report line starts with "@"; on failure it carries the error text after "failed ".
  std::printf("@%s\n", registered ? "registered" : ("failed " + registered.error()).c_str());
}

class DeepLinkRegistrationTest : public ::testing::Test {
 protected:
  // Points HOME and every XDG data and config path into the temporary home, so neither the child
  // nor the gio tool touches the real user's files.
  std::map<std::string, std::string> xdg_env() const {
    return {{"HOME", home_.path()},
            {"XDG_DATA_HOME", home_.path() + "/data"},
            {"XDG_CONFIG_HOME", home_.path() + "/config"},
            {"XDG_DATA_DIRS", home_.path() + "/system-data"},
            {"XDG_CONFIG_DIRS", home_.path() + "/system-config"}};
  }
  std::string register_schemes(const std::vector<std::string>& schemes) const {
    auto env = xdg_env();
    env["FW_TEST_SCHEMES"] = nlohmann::json(schemes).dump();
    // Runs the helper by name in a child with this environment, since GIO reads the XDG folders
    // only once per process.
    Helper helper({"DeepLinkHelper.DISABLED_Register", env, {}, ""});
    EXPECT_EQ(helper.finish(), 0);
    const auto reports = helper.reports();
    return reports.empty() ? "" : reports.front();
  }
  // What the `gio` tool, a GIO client of its own, takes for the default handler.
  std::string default_handler_of(const std::string& type) const {
    std::string command = "env";
    // Builds e.g. env 'HOME=...' ... gio mime x-scheme-handler/example; stderr joins stdout so a
    // failure shows in the assertion message.
    for (const auto& [name, value] : xdg_env())
      command += " '" + name + "=" + value + "'";
    command += " gio mime " + type + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char chunk[512];
      while (std::size_t n = fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, n);
      pclose(pipe);
    }
    return output;
  }

  TempDir home_;
};

TEST_F(DeepLinkRegistrationTest, WritesTheEntryAndRecordsItAsDefaultForEachScheme) {
  ASSERT_EQ(register_schemes({"example", "other"}), "@registered");
  // A second registration must also succeed over the entry and mimeapps.list the first one left.
  ASSERT_EQ(register_schemes({"example", "other"}), "@registered") << "registering again";

  const std::string applications = home_.path() + "/data/applications";
  const std::string entry_id = std::string(identifier) + "-handler.desktop";
  auto executable = os::own_executable();
  ASSERT_TRUE(executable.ok());
  EXPECT_EQ(testing::read_file(applications + "/" + entry_id),
            desktop_entry_text({*executable, "Example Links", {"example", "other"}}));
  std::vector<std::string> files;
  for (const auto& file : std::filesystem::directory_iterator(applications)) {
    files.push_back(file.path().filename());
  }
  // After the renames, only the entry file may remain in applications.
  EXPECT_EQ(files, std::vector<std::string>{entry_id}) << "no temporary file stays behind";

  const std::string mimeapps = testing::read_file(home_.path() + "/config/mimeapps.list");
  // Both defaults must appear in this order, directly under the [Default Applications] heading.
  EXPECT_NE(mimeapps.find("[Default Applications]\nx-scheme-handler/example=" + entry_id +
                          "\nx-scheme-handler/other=" + entry_id + "\n"),
            std::string::npos)
      << mimeapps;
  for (const char* type : {"x-scheme-handler/example", "x-scheme-handler/other"}) {
    const std::string answer = default_handler_of(type);
    // gio's answer must name the entry after ": ", which confirms that GIO itself resolves it.
    EXPECT_NE(answer.find(": " + entry_id), std::string::npos) << answer;
  }
}

TEST_F(DeepLinkRegistrationTest, NoSchemesWritesNothing) {
  EXPECT_EQ(register_schemes({}), "@registered");
  // With no schemes, not even the data directory is created.
  EXPECT_NE(access((home_.path() + "/data").c_str(), F_OK), 0);
}

TEST_F(DeepLinkRegistrationTest, FailureCarriesTheSystemText) {
  // A file where the applications folder belongs stops even a superuser.
  home_.write_file("data/applications", "");
  // The report carries the OS text for ENOTDIR with its code, and mimeapps.list stays unwritten
  // once the entry fails.
  EXPECT_EQ(register_schemes({"example"}), "@failed Not a directory (os error 20)");
  EXPECT_NE(access((home_.path() + "/config/mimeapps.list").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace fw::posix
