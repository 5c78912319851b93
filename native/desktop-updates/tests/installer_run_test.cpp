/*
 * Exercises run_windows_installer with shell scripts and non-program files written as a download
 * writes them, without any execute bit. Each case checks the exact message for one way an
 * installer can end. Further tests check what the started installer receives: its arguments,
 * environment, working folder and open descriptors. install_update_blocking must delete the file
 * after both a passing and a failing run.
 */
#include "native/desktop-updates/installer_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/os/testing/scratch_folder.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;

// A downloaded file in `folder`: written without any execute bit, as the download writes it.
fs::path downloaded_file(const fw::os::testing::ScratchFolder& folder, const std::string& name,
                         const std::string& content) {
  const fs::path file = folder.path() / name;
  std::ofstream(file, std::ios::binary) << content;
  // Read and write for the owner only, so run_windows_installer must add the execute bit itself.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  return file;
}

std::string read_file(const fw::os::testing::ScratchFolder& folder, const std::string& name) {
  std::ifstream in(folder.path() / name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One case: the file name, its content and the exact error expected.
struct RunCase {
  const char* name;
  const char* installer;  // "{dir}" stands for the scratch folder
  const char* error;      // nullptr for success
};

// clang-format off
const RunCase run_cases[] = {
    {"success.deb",  "#!/bin/sh\nexit 0\n", nullptr},
    {"code2.deb",    "#!/bin/sh\nexit 2\n", "Windows installer exited with code 2"},
    {"code255.exe",  "#!/bin/sh\nexit 255\n", "Windows installer exited with code 255"},
    {"killed.bin",   "#!/bin/sh\nkill -KILL $$\n",
                     "Windows installer was ended by signal 9 (Killed)"},
    {"package.deb",  "!<arch>\ndebian-binary   1342943816  0     0     100644  4         `\n2.0\n",
                     "Failed to execute Windows installer: Exec format error (os error 8)"},
    {"empty.rpm",    "", "Failed to execute Windows installer: Exec format error (os error 8)"},
    {"nointerp.bin", "#!/nonexistent/interpreter\n",
                     "Failed to execute Windows installer: No such file or directory (os error 2)"},
};
// clang-format on

class RunWindowsInstaller : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunWindowsInstaller, ReportsTheInstallersEnd) {
  const RunCase& c = GetParam();
  fw::os::testing::ScratchFolder scratch;
  const auto installer = downloaded_file(scratch, c.name, c.installer);
  const auto ran = run_windows_installer(installer);
  if (c.error == nullptr) {
    EXPECT_TRUE(ran.ok()) << ran.error();
  } else {
    ASSERT_FALSE(ran.ok());
    EXPECT_EQ(ran.error(), c.error);
  }
  // The mode afterwards is read and write from the download plus the added owner execute bit, with
  // no group or other bits.
  EXPECT_TRUE(fs::status(installer).permissions() == (fs::perms::owner_all))
      << "only the owner's execute bit is added";
}

INSTANTIATE_TEST_SUITE_P(Installers, RunWindowsInstaller, ::testing::ValuesIn(run_cases));

// A missing file fails already at the execute-bit step, which uses the same prefix as a failed
// start.
TEST(RunWindowsInstaller, MissingFileFailsWithTheSystemsText) {
  fw::os::testing::ScratchFolder scratch;
  const auto ran = run_windows_installer(scratch.path() / "gone.exe");
  ASSERT_FALSE(ran.ok());
  EXPECT_EQ(ran.error(),
            "Failed to execute Windows installer: No such file or directory (os error 2)");
}

// The installer sees exactly one argument "/S", this process's environment and working folder,
// and no descriptor of ours beyond the standard three, even one without close-on-exec.
TEST(RunWindowsInstaller, GetsOnlySilentFlagEnvironmentAndFolder) {
  fw::os::testing::ScratchFolder scratch;
  // The script writes its argument count and each argument, its working folder and its open
  // descriptors into the folder named by INSTALLER_TEST_OUT.
  const auto installer =
      downloaded_file(scratch, "record.exe",
                      "#!/bin/sh\n"
                      "out=\"$INSTALLER_TEST_OUT\"\n"
                      "printf '%s\\n' \"$#\" \"$@\" > \"$out/args\"\n"
                      "pwd > \"$out/cwd\"\n"
                      "ls /proc/self/fd | sort -n | tr '\\n' ' ' > \"$out/fds\"\n");
  const fs::path previous = fs::current_path();
  // The working folder is changed for this process so the child's copy can be compared. It is
  // restored before the assertions, so a failure does not leave it changed.
  fs::current_path(scratch.path());
  ASSERT_EQ(setenv("INSTALLER_TEST_OUT", scratch.path().c_str(), 1), 0);
  std::FILE* leaked = std::fopen("/dev/null", "r");  // inherited unless the start closes it
  ASSERT_NE(leaked, nullptr);

  const auto ran = run_windows_installer(installer);
  // Closed only after the run, so the descriptor was open while the installer started.
  std::fclose(leaked);
  fs::current_path(previous);
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(read_file(scratch, "args"), "1\n/S\n");
  // Compared with the canonical scratch path, the resolved form the script's pwd prints.
  EXPECT_EQ(read_file(scratch, "cwd"), fs::canonical(scratch.path()).string() + "\n");
  // ls itself holds one more descriptor while it lists them.
  EXPECT_EQ(read_file(scratch, "fds"), "0 1 2 3 ");
}

TEST(InstallUpdateBlocking, DeletesTheFileWhateverTheRunGave) {
  fw::os::testing::ScratchFolder scratch;
  // One passing and one failing run. The run still sees the file, its result passes through
  // unchanged, and the file is gone afterwards either way.
  for (bool succeeds : {true, false}) {
    const auto installer = downloaded_file(scratch, "installer.exe", "x");
    const auto outcome = install_update_blocking(installer, [&](const fs::path& file) {
      EXPECT_TRUE(fs::exists(file));
      return succeeds ? fw::success() : fw::Result<void>(fw::fail("no"));
    });
    EXPECT_EQ(outcome.ok(), succeeds);
    EXPECT_FALSE(fs::exists(installer));
  }
}

}  // namespace
}  // namespace tolvan
