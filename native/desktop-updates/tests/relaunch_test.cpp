#include "native/desktop-updates/relaunch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

namespace tolvan {
namespace {

struct PathCase {
  const char* link_text;
  bool deleted;
  const char* started;
};

// clang-format off
const PathCase path_cases[] = {
    {"/opt/tolvan/tolvan-support",            false, "/opt/tolvan/tolvan-support"},
    // Replaced by the installer: the new file at the same path is started.
    {"/opt/tolvan/tolvan-support (deleted)",  true,  "/opt/tolvan/tolvan-support"},
    // A file whose own name ends so, still in place.
    {"/opt/tolvan/odd (deleted)",             false, "/opt/tolvan/odd (deleted)"},
    {"/opt/tolvan/odd (deleted) (deleted)",   true,  "/opt/tolvan/odd (deleted)"},
};
// clang-format on

TEST(RelaunchPath, TheFileNowAtTheRunningProgramsPath) {
  for (const auto& c : path_cases) {
    EXPECT_EQ(relaunch_path(c.link_text, c.deleted), c.started) << c.link_text;
  }
}

TEST(OwnExecutablePath, NamesThisProgram) {
  char text[PATH_MAX];
  const ssize_t size = readlink("/proc/self/exe", text, sizeof text);
  ASSERT_GT(size, 0);
  EXPECT_EQ(own_executable_path(), std::string(text, static_cast<std::size_t>(size)));
}

}  // namespace
}  // namespace tolvan
