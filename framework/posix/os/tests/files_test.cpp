/*
 * Tests OutputFile and the other file helpers against the real file system, counting this
 * process's descriptors in /proc/self/fd and reading a descriptor's open flags from
 * /proc/self/fdinfo. It checks that create truncates old content and that 300 KiB arrive byte for
 * byte, and that the descriptor carries close-on-exec and closes with its owner. It also checks
 * that failures carry the system's text, that quiet removal survives missing paths and non-empty
 * folders, and that the temporary folder follows TMPDIR.
 */
#include "framework/os/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "framework/os/testing/scratch_folder.h"

namespace fw::os {
namespace {

namespace fs = std::filesystem;

std::size_t open_descriptors() {
  std::size_t count = 0;
  // The iterator's own descriptor on the folder is counted in every call alike, so only
  // differences between counts mean anything.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// The open flags, as /proc shows them, of this process's descriptor for `path`.
std::optional<unsigned long> flags_of_descriptor_for(const fs::path& path) {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // An entry whose link cannot be read gives an empty path and is skipped.
    if (fs::read_symlink(entry.path(), error) != path)
      continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    std::string key;
    while (info >> key) {
      if (key == "flags:") {
        std::string octal;
        info >> octal;
        // fdinfo prints the flags in octal, hence base 8.
        return std::stoul(octal, nullptr, 8);
      }
    }
  }
  return std::nullopt;
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OutputFile, TruncatesAndWritesEveryByteAsGiven) {
  testing::ScratchFolder scratch;
  const auto path = scratch.path() / "program.exe";
  std::ofstream(path) << "an older and longer content";
  // 300 KiB needs at least five writes of at most 64 KiB, and the varying pattern would show a
  // chunk that is out of place or repeated.
  std::string bytes(300 * 1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7 + i / 1000);
  // A newline and a carriage return check that the bytes go through without text translation.
  bytes[10] = '\n';
  bytes[11] = '\r';

  const std::size_t before = open_descriptors();
  {
    auto file = OutputFile::create(path);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(open_descriptors(), before + 1);
    ASSERT_TRUE(file->write_all(bytes).ok());
  }
  EXPECT_EQ(open_descriptors(), before) << "closed when its owner goes";
  EXPECT_TRUE(file_text(path) == bytes);
}

TEST(OutputFile, IsNotHandedToStartedPrograms) {
  testing::ScratchFolder scratch;
  const auto path = scratch.path() / "program.exe";
  auto file = OutputFile::create(path);
  ASSERT_TRUE(file.ok()) << file.error();
  const auto flags = flags_of_descriptor_for(path);
  ASSERT_TRUE(flags.has_value());
  constexpr unsigned long kCloseOnExec = 02000000;
  EXPECT_NE(*flags & kCloseOnExec, 0u);
  file->close();
  EXPECT_FALSE(file->is_open());
  EXPECT_FALSE(flags_of_descriptor_for(path).has_value());
}

TEST(OutputFile, FailuresCarryTheSystemsText) {
  testing::ScratchFolder scratch;
  const auto missing = OutputFile::create(scratch.path() / "missing" / "program.exe");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  // /dev/full opens normally, but every write to it fails with ENOSPC.
  auto full = OutputFile::create("/dev/full");
  ASSERT_TRUE(full.ok()) << full.error();
  const auto written = full->write_all(std::string(1000, 'x'));
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "No space left on device (os error 28)");
}

TEST(RemoveFileQuietly, DeletesTheFileAndIgnoresFailures) {
  testing::ScratchFolder scratch;
  const auto path = scratch.path() / "program.exe";
  std::ofstream(path) << "x";
  remove_file_quietly(path);
  EXPECT_FALSE(fs::exists(path));
  remove_file_quietly(path);                            // already gone
  remove_file_quietly(scratch.path() / "a" / "b.exe");  // no such folder
  fs::create_directory(path);
  fs::create_directory(path / "inside");
  // Removing a non-empty folder fails, and the failure must be swallowed with the contents left in
  // place.
  remove_file_quietly(path);  // a folder that is not empty
  EXPECT_TRUE(fs::exists(path / "inside"));
}

TEST(TemporaryFolder, IsTmpdirWhenSetAndNotEmptyElseTmp) {
  // TMPDIR is saved and restored so that later tests see the environment unchanged.
  const char* saved = std::getenv("TMPDIR");
  const std::optional<std::string> previous =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  struct Case {
    const char* tmpdir;  // nullptr: unset
    const char* folder;
  };
  const Case cases[] = {{"/var/tmp/user", "/var/tmp/user"}, {"", "/tmp"}, {nullptr, "/tmp"}};
  for (const Case& c : cases) {
    if (c.tmpdir)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(temporary_folder(), c.folder) << (c.tmpdir ? c.tmpdir : "unset");
  }
  if (previous)
    setenv("TMPDIR", previous->c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace fw::os
