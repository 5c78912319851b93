/*
 * Drives the update flow end to end through FlowApp, with counted services and dialogs that the
 * test answers itself. Triggers come from start_update_check, the menu handler and the periodic
 * task. A shared in-progress flag lets only one flow run at a time. The tests check which dialog
 * each check outcome leads to, interactive and background, and that the flag is held while a
 * dialog awaits an answer. It must be released when that dialog closes or a failure notice
 * appears. They also check that installers are deleted after an install, and how failures, thrown
 * exceptions included, are worded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "native/desktop-updates/tests/flow_doubles.h"
#include "native/desktop-updates/update_dialogs.h"
#include "native/desktop-updates/update_flow.h"
#include "native/desktop-updates/update_triggers.h"
#include "native/release-update/build_target.h"

namespace tolvan {
namespace {

using fw::app::MessageDialog;
using testing::eventually;
using testing::FlowApp;
using namespace std::chrono_literals;
using CheckOutcome = fw::Result<std::optional<AvailableUpdate>>;

// The offered release; the download service asserts that it is handed exactly this value.
const AvailableUpdate newer{"0.2.0-rc.1+build.7", "https://downloads.example/native/stable/x.deb",
                            std::string(64, 'a'), "deb"};

// Services whose every use is counted; the check gives `outcome`.
struct CountedServices {
  // Counters are atomic because the services run on worker threads while the test reads them.
  std::atomic<int> fetches{0};
  std::atomic<int> downloads{0};
  std::atomic<int> installs{0};
  std::atomic<int> relaunches{0};
  // By default the check finds no newer release.
  std::function<CheckOutcome()> outcome = [] { return CheckOutcome(std::nullopt); };
  // By default the download fails, so a test that accepts an install without setting this sees the
  // download-failed notice.
  std::function<fw::Result<std::filesystem::path>()> download = [] {
    return fw::Result<std::filesystem::path>(fw::fail("error sending request"));
  };
  std::function<fw::Result<void>(const std::filesystem::path&)> install =
      [](const std::filesystem::path&) { return fw::success(); };

  // Each lambda counts its use and then delegates to the settable function; they capture this, so
  // the CountedServices must outlive the app.
  UpdateServices services() {
    return {
        [this] {
          ++fetches;
          return outcome();
        },
        [this](const AvailableUpdate& update) {
          EXPECT_EQ(update, newer);
          ++downloads;
          return download();
        },
        [this](const std::filesystem::path& file) {
          ++installs;
          return install(file);
        },
        [this](const fw::app::App&) { ++relaunches; },
    };
  }
};

class UpdateFlow : public ::testing::Test {
 protected:
  // Every test ends its flow; the next one starts from a clear flag.
  void TearDown() override {
    // Waits for the flag to clear, so a test that leaves an answerable dialog open fails here.
    EXPECT_TRUE(eventually([this] { return !flow.in_progress(); }));
  }

  // Declared before flow, so it is built first and destroyed last, since the services capture it.
  CountedServices counted;
  FlowApp flow{counted.services()};
};

TEST_F(UpdateFlow, SimultaneousTriggersFromManyThreadsStartExactlyOneCheck) {
  constexpr int threads = 16;
  // The barrier releases all sixteen threads together. Exactly one may start a check, shown by one
  // fetch and one dialog even after a wait for latecomers.
  std::barrier start(threads);
  std::vector<std::thread> triggers;
  for (int i = 0; i < threads; ++i) {
    triggers.emplace_back([&] {
      start.arrive_and_wait();
      start_update_check(flow.app(), true);
    });
  }
  for (auto& t : triggers)
    t.join();

  // An interactive check that finds no newer release shows the up-to-date dialog.
  EXPECT_EQ(flow.dialogs().wait_for(0).title, "Tolvan Support Updates");
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(counted.fetches, 1);
  EXPECT_EQ(flow.dialogs().count(), 1u);
  // Closing the dialog releases the flag for TearDown.
  flow.dialogs().close(0);
}

// One outcome of the check, whether the trigger was interactive, and the dialog expected.
struct RouteCase {
  const char* outcome;  // "error", "current" or "newer"
  bool interactive;
  const char* title;  // of the dialog shown, or nullptr
};

class RouteCheckOutcome : public UpdateFlow, public ::testing::WithParamInterface<RouteCase> {};

// Maps a case name to what the check service gives: a failure, no newer release, or the newer one.
CheckOutcome outcome_named(std::string_view name) {
  if (name == "error")
    return fw::fail("The update service is unavailable. Try again later.");
  if (name == "current")
    return std::optional<AvailableUpdate>();
  return std::optional<AvailableUpdate>(newer);
}

// For each outcome, either no dialog appears and the flag clears by itself, or the dialog appears
// and holds the flag. While it is open, later triggers of either kind do nothing.
TEST_P(RouteCheckOutcome, ShowsItsDialogAndHoldsTheFlagUntilItIsClosed) {
  const RouteCase& c = GetParam();
  counted.outcome = [&] { return outcome_named(c.outcome); };
  start_update_check(flow.app(), c.interactive);
  ASSERT_TRUE(eventually([&] { return counted.fetches == 1; }));

  // A background error or up-to-date result is silent.
  if (c.title == nullptr) {
    EXPECT_TRUE(eventually([&] { return !flow.in_progress(); }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(flow.dialogs().count(), 0u);
    return;
  }
  EXPECT_EQ(flow.dialogs().wait_for(0).title, c.title);
  // Triggers meanwhile do nothing.
  start_update_check(flow.app(), true);
  start_update_check(flow.app(), false);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(counted.fetches, 1);
  EXPECT_TRUE(flow.in_progress());

  // The flag is already clear on the next line, and closing the offer counts as declining, so
  // nothing is downloaded.
  flow.dialogs().close(0);
  EXPECT_FALSE(flow.in_progress());
  EXPECT_EQ(counted.downloads, 0);
  // A background trigger now starts a second check; for a newer release that opens a second offer,
  // closed so TearDown sees the flag clear.
  start_update_check(flow.app(), false);
  EXPECT_TRUE(eventually([&] { return counted.fetches == 2; }));
  if (std::string_view(c.outcome) == "newer")
    flow.dialogs().close(1);
}

// clang-format off
const RouteCase route_cases[] = {
    {"error",   true,  "Could Not Check for Updates"},
    {"error",   false, nullptr},
    {"current", true,  "Tolvan Support Updates"},
    {"current", false, nullptr},
    {"newer",   true,  "Tolvan Support Update Available"},
    {"newer",   false, "Tolvan Support Update Available"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Outcomes, RouteCheckOutcome, ::testing::ValuesIn(route_cases));

// Menu identifiers are compared exactly: another case, spacing, a trailing newline or a shortened
// name starts nothing.
TEST_F(UpdateFlow, OnlyTheExactMenuIdentifierChecks) {
  fw::app::App app = flow.app();
  for (const char* id : {"Check_for_updates", "check_for_updates ", "check_for_update", "",
                         "check_for_updates\n", "CHECK_FOR_UPDATES"}) {
    handle_menu_event(app, {id});
  }
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(counted.fetches, 0);
  handle_menu_event(app, {"check_for_updates"});
  EXPECT_EQ(flow.dialogs().wait_for(0).title, "Tolvan Support Updates");
  flow.dialogs().close(0);
}

// Later on the install prompt declines without a download. Install Update leads to the download,
// which fails by default here.
TEST_F(UpdateFlow, LaterOnTheInstallPromptDeclinesAndOnlyInstallUpdateAccepts) {
  counted.outcome = [] { return outcome_named("newer"); };
  start_update_check(flow.app(), false);
  flow.dialogs().press(0, "Later");
  EXPECT_FALSE(flow.in_progress());
  EXPECT_EQ(counted.downloads, 0);

  start_update_check(flow.app(), true);
  flow.dialogs().press(1, "Install Update");
  // The download fails: its notice releases the flag while it is still open.
  EXPECT_EQ(flow.dialogs().wait_for(2).title, "Update Download Failed");
  EXPECT_TRUE(eventually([&] { return !flow.in_progress(); }));
  EXPECT_EQ(counted.downloads, 1);

  // The open failure notice does not block a new check.
  start_update_check(flow.app(), true);
  EXPECT_EQ(flow.dialogs().wait_for(3).title, "Tolvan Support Update Available");
  flow.dialogs().close(3);
  // Both remaining dialogs are closed before TearDown.
  flow.dialogs().close(2);
}

// A verified installer file in the temporary folder, as the download leaves it.
std::filesystem::path downloaded_installer() {
  // The process id keeps the name apart from other test processes; the file is never run, since
  // every test that uses it replaces install.
  auto path = std::filesystem::temp_directory_path() /
              ("tolvansupport-flow-test-" + std::to_string(::getpid()) + ".deb");
  std::ofstream(path) << "#!/bin/sh\nexit 0\n";
  return path;
}

// After a successful install the file is gone and the restart prompt holds the flag. Later
// releases it without a relaunch; the second round accepts the restart.
TEST_F(UpdateFlow, InstalledUpdateOffersTheRestartAndTheFileIsGone) {
  const auto installer = downloaded_installer();
  counted.outcome = [] { return outcome_named("newer"); };
  counted.download = [&] { return fw::Result<std::filesystem::path>(installer); };
  std::filesystem::path ran;
  counted.install = [&](const std::filesystem::path& file) {
    ran = file;
    return fw::success();
  };

  start_update_check(flow.app(), true);
  flow.dialogs().press(0, "Install Update");
  const MessageDialog restart = flow.dialogs().wait_for(1);
  EXPECT_EQ(restart.title, "Update Ready");
  EXPECT_EQ(ran, installer);
  EXPECT_FALSE(std::filesystem::exists(installer));
  // The restart prompt still holds the flag.
  EXPECT_TRUE(flow.in_progress());

  flow.dialogs().press(1, "Later");
  EXPECT_FALSE(flow.in_progress());
  EXPECT_EQ(counted.relaunches, 0);

  // The same release is offered again, and this time the restart is accepted.
  std::ofstream(installer) << "again";
  // The recreated file shows that a later install starts over with a new offer for the same
  // version.
  start_update_check(flow.app(), true);
  EXPECT_EQ(flow.dialogs().wait_for(2).text, update_available_dialog(newer.version).text);
  flow.dialogs().press(2, "Install Update");
  flow.dialogs().press(3, "Restart Now");
  EXPECT_EQ(counted.relaunches, 1);
  // The process would have ended with the flag set; this one clears it itself.
  flow.release();
}

struct InstallFailureCase {
  std::function<fw::Result<void>(const std::filesystem::path&)> run;
  std::string text_start;
};

// A returned error and a thrown exception both lead to the install-failed notice, a released flag
// and a deleted file. For the thrown one, only the start of the runtime's wording for the failed
// job is matched.
TEST_F(UpdateFlow, InstallFailuresReleaseTheFlagAtOnceAndDeleteTheFile) {
  const InstallFailureCase cases[] = {
      {[](const std::filesystem::path&) {
         return fw::Result<void>(fw::fail("Windows installer exited with code 2"));
       },
       "Could not complete update installation: Windows installer exited with code 2\n\n"
       "You can continue using the current version."},
      {[](const std::filesystem::path&) -> fw::Result<void> {
         throw std::runtime_error("disk on fire");
       },
       "Could not complete update installation: task "},
  };
  // Each round opens the prompt and its notice, so the index moves by two; the notices stay open.
  std::size_t dialog = 0;
  for (const auto& c : cases) {
    const auto installer = downloaded_installer();
    counted.outcome = [] { return outcome_named("newer"); };
    counted.download = [&] { return fw::Result<std::filesystem::path>(installer); };
    counted.install = c.run;
    start_update_check(flow.app(), true);
    flow.dialogs().press(dialog, "Install Update");
    const MessageDialog failed = flow.dialogs().wait_for(dialog + 1);
    EXPECT_EQ(failed.title, "Update Installation Failed");
    EXPECT_TRUE(failed.text.starts_with(c.text_start)) << failed.text;
    EXPECT_TRUE(eventually([&] { return !flow.in_progress(); }));
    EXPECT_FALSE(std::filesystem::exists(installer));
    dialog += 2;
  }
  // Dialog 3 is the second round's notice, which quotes the exception's message.
  EXPECT_NE(flow.dialogs().wait_for(3).text.find(" panicked with message \"disk on fire\""),
            std::string::npos)
      << flow.dialogs().wait_for(3).text;
}

struct CheckFailureCase {
  std::function<CheckOutcome()> outcome;
  bool interactive;
  const char* text;  // of the check-failed notice, or nullptr when nothing is shown
};

// A returned error is shown in its own words, while a thrown exception of any type becomes the
// generic connection message. A background failure shows nothing. Each notice ends with the
// installed version and holds the flag until it is closed.
TEST_F(UpdateFlow, ACheckJobThatEndsAbnormallyFailsInTheChecksOwnWords) {
  const std::string installed(installed_version);
  const CheckFailureCase cases[] = {
      {[] { return CheckOutcome(fw::fail("Could not start the update check.")); }, true,
       "Could not start the update check.\n\nInstalled version: "},
      {[]() -> CheckOutcome { throw std::runtime_error("resolver gone"); }, true,
       "Could not check for updates. Check your connection and try again.\n\n"
       "Installed version: "},
      {[]() -> CheckOutcome { throw 7; }, true,
       "Could not check for updates. Check your connection and try again.\n\n"
       "Installed version: "},
      {[]() -> CheckOutcome { throw std::runtime_error("resolver gone"); }, false, nullptr},
  };
  std::size_t shown = 0;
  int fetches = 0;
  for (const auto& c : cases) {
    counted.outcome = c.outcome;
    start_update_check(flow.app(), c.interactive);
    ++fetches;
    ASSERT_TRUE(eventually([&] { return counted.fetches == fetches; }));
    if (c.text == nullptr) {
      EXPECT_TRUE(eventually([&] { return !flow.in_progress(); }));
      continue;
    }
    const MessageDialog notice = flow.dialogs().wait_for(shown);
    EXPECT_EQ(notice.title, "Could Not Check for Updates");
    EXPECT_EQ(notice.text, c.text + installed);
    EXPECT_TRUE(flow.in_progress());
    flow.dialogs().close(shown++);
  }
  std::this_thread::sleep_for(20ms);
  // No dialog beyond the closed notices was shown.
  EXPECT_EQ(flow.dialogs().count(), shown);
}

struct DownloadFailureCase {
  std::function<fw::Result<std::filesystem::path>()> download;
  std::string text;
};

// A returned download error is quoted after the prefix, and a thrown one gives the runtime's text
// for the failed job. Either way the flag clears while the notice is still open, and install is
// never reached.
TEST_F(UpdateFlow, DownloadFailuresShowTheirNoticeAndReleaseTheFlagAtOnce) {
  const DownloadFailureCase cases[] = {
      {[] { return fw::Result<std::filesystem::path>(fw::fail("Download request failed: x")); },
       "Could not download update: Download request failed: x\n\n"
       "Please check your internet connection and try again."},
      {[]() -> fw::Result<std::filesystem::path> { throw std::runtime_error("cable cut"); },
       " panicked with message \"cable cut\"\n\n"
       "Please check your internet connection and try again."},
  };
  std::size_t dialog = 0;
  for (const auto& c : cases) {
    counted.outcome = [] { return outcome_named("newer"); };
    counted.download = c.download;
    start_update_check(flow.app(), true);
    flow.dialogs().press(dialog, "Install Update");
    const MessageDialog failed = flow.dialogs().wait_for(dialog + 1);
    EXPECT_EQ(failed.title, "Update Download Failed");
    EXPECT_TRUE(failed.text.starts_with("Could not download update: ")) << failed.text;
    EXPECT_TRUE(failed.text.ends_with(c.text)) << failed.text;
    // Released while the notice is still open.
    EXPECT_TRUE(eventually([&] { return !flow.in_progress(); }));
    dialog += 2;
  }
  // Dialog 3 is the second round's notice, whose quoted part is the runtime's job-failure text.
  EXPECT_TRUE(flow.dialogs().wait_for(3).text.starts_with("Could not download update: task "));
  EXPECT_EQ(counted.installs, 0);
}

TEST_F(UpdateFlow, PeriodicAttemptsFallOnScheduleAndNeverWaitForAFlow) {
  using Clock = std::chrono::steady_clock;
  std::mutex mutex;
  std::vector<Clock::time_point> fetched;
  std::atomic<bool> hold_first{true};
  counted.outcome = [&] {
    {
      std::lock_guard lock(mutex);
      fetched.push_back(Clock::now());
    }
    // The first flow outlasts two intervals; the attempts meanwhile are lost.
    if (hold_first.exchange(false))
      std::this_thread::sleep_for(350ms);
    return CheckOutcome(std::nullopt);
  };
  const auto started = Clock::now();
  {
    fw::runtime::Runtime timers;
    // The schedule is a first delay of 50 ms and then every 150 ms.
    run_periodic_update_checks(flow.app(), {50ms, 150ms}, timers);
    ASSERT_TRUE(eventually([&] { return counted.fetches >= 2; }));
  }
  std::lock_guard lock(mutex);
  // Attempts at 50, 200, 350, 500 ms: the first starts a flow that lasts until about 400 ms, so
  // the second and third find it running and the fourth starts the next check.
  EXPECT_GE(fetched[0] - started, 50ms);
  // A second fetch no earlier than 500 ms shows that the attempts at 200 and 350 ms were dropped,
  // not queued until the first flow ended.
  EXPECT_GE(fetched[1] - started, 500ms);
  // Background checks that find no newer release show nothing.
  EXPECT_EQ(flow.dialogs().count(), 0u);
}

// With the event loop gone a dialog is never shown and its answer never comes: the flow that waits
// for it keeps the flag, so later triggers start nothing.
TEST(UpdateFlowWithoutEventLoop, ADialogThatCannotBeShownKeepsTheFlag) {
  // Each outcome, triggered interactively, hands over exactly one dialog that is never answered.
  // The flag stays set, so the second trigger neither fetches nor downloads.
  for (const char* outcome : {"current", "error", "newer"}) {
    CountedServices counted;
    auto dialogs = std::make_unique<testing::UnreachableDialogs>();
    testing::UnreachableDialogs& unreachable = *dialogs;
    FlowApp flow(counted.services(), std::move(dialogs));
    counted.outcome = [outcome] { return outcome_named(outcome); };
    start_update_check(flow.app(), true);
    ASSERT_TRUE(eventually([&] { return unreachable.handed() == 1; })) << outcome;
    EXPECT_TRUE(flow.in_progress()) << outcome;
    start_update_check(flow.app(), true);
    EXPECT_EQ(counted.fetches, 1) << outcome;
    EXPECT_EQ(counted.downloads, 0) << outcome;
  }
}

struct TextCase {
  // The dialog built, and the title, text and button pair it must carry.
  MessageDialog dialog;
  const char* title;
  std::string text;
  std::optional<std::pair<std::string, std::string>> buttons;
};

TEST(UpdateDialogs, TitlesTextsAndButtons) {
  const std::pair<std::string, std::string> install{"Install Update", "Later"};
  const std::pair<std::string, std::string> restart{"Restart Now", "Later"};
  const std::string installed(installed_version);
  const TextCase cases[] = {
      {up_to_date_dialog(),
       "Tolvan Support Updates",
       "Tolvan Support " + installed + " is up to date.",
       {}},
      {check_failed_dialog("Invalid release download URL."),
       "Could Not Check for Updates",
       "Invalid release download URL.\n\nInstalled version: " + installed,
       {}},
      {update_available_dialog("0.2.0-rc.1+build.7"), "Tolvan Support Update Available",
       "Tolvan Support 0.2.0-rc.1+build.7 is available. You have " + installed +
           ".\n\nWould you like to install the update now?",
       install},
      {download_failed_dialog("Download server returned error: x"),
       "Update Download Failed",
       "Could not download update: Download server returned error: x\n\n"
       "Please check your internet connection and try again.",
       {}},
      {install_failed_dialog("Windows installer exited with code -1"),
       "Update Installation Failed",
       "Could not complete update installation: Windows installer exited with code -1\n\n"
       "You can continue using the current version.",
       {}},
      {restart_dialog("0.2.0"), "Update Ready",
       "Tolvan Support 0.2.0 was installed successfully.\n\n"
       "Restart Tolvan Support now to finish updating?",
       restart},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.dialog.title, c.title);
    EXPECT_EQ(c.dialog.text, c.text);
    // Every dialog is of Info kind. Only the install and restart prompts carry a button pair, with
    // the accepting label first and Later second.
    EXPECT_EQ(c.dialog.kind, MessageDialog::Kind::Info) << c.title;
    EXPECT_EQ(c.dialog.buttons, c.buttons) << c.title;
  }
}

}  // namespace
}  // namespace tolvan
