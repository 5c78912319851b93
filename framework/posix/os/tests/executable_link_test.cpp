#include <gtest/gtest.h>

#include <filesystem>

#include "framework/os/process.h"
#include "framework/posix/os/executable_link.h"

namespace fw::posix {
namespace {

struct LinkCase {
  const char* link_text;
  bool deleted;
  const char* named;
};

// clang-format off
const LinkCase link_cases[] = {
    {"/opt/tolvan/tolvan-support",            false, "/opt/tolvan/tolvan-support"},
    // Replaced by an installer: the new file at the same path is named.
    {"/opt/tolvan/tolvan-support (deleted)",  true,  "/opt/tolvan/tolvan-support"},
    // A file whose own name ends so, still in place.
    {"/opt/tolvan/odd (deleted)",             false, "/opt/tolvan/odd (deleted)"},
    {"/opt/tolvan/odd (deleted) (deleted)",   true,  "/opt/tolvan/odd (deleted)"},
};
// clang-format on

TEST(PathFromExecutableLink, TheFileNowAtTheRunningProgramsPath) {
  for (const auto& c : link_cases) {
    EXPECT_EQ(path_from_executable_link(c.link_text, c.deleted), c.named) << c.link_text;
  }
}

TEST(OwnExecutable, NamesThisProgram) {
  const auto path = os::own_executable();
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(*path, std::filesystem::read_symlink("/proc/self/exe").string());
}

}  // namespace
}  // namespace fw::posix
