/*
 * Tests write_all using a fake writer. The writer follows a scripted list of how many bytes to
 * take per call and appends what it takes to a string. Each case checks both the bytes that
 * reached that string and the result write_all returns.
 */
#include "framework/os/write_all.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw::os {
namespace {

struct WriteCase {
  const char* what;
  std::vector<int> takes;  // bytes each call takes, -1 for a failure; then everything
  const char* written;     // what reached the file
  const char* error;       // nullptr for success
};

// clang-format off
const WriteCase write_cases[] = {
    {"one call",                    {},          "abcdefgh", nullptr},
    {"partial writes go on",        {3, 1, 2},   "abcdefgh", nullptr},
    {"a write that takes nothing",  {5, 0},      "abcde",    "failed to write whole buffer"},
    {"at once nothing",             {0},         "",         "failed to write whole buffer"},
    {"the system's failure",        {2, -1},     "ab",       "the disk is full"},
};
// clang-format on

TEST(WriteAll, GoesOnAfterPartialWritesAndStopsAtTheFirstFailure) {
  for (const WriteCase& c : write_cases) {
    std::string file;
    std::size_t call = 0;
    const auto done = write_all(
        std::string_view("abcdefgh"), [&](std::span<const char> rest) -> Result<std::size_t> {
          // When the script runs out, the fake takes everything that remains, so {3, 1, 2} writes
          // "abc", "d", "ef" and then "gh".
          const int take = call < c.takes.size() ? c.takes[call] : static_cast<int>(rest.size());
          ++call;
          // A failure returns before anything is appended, so "ab" is all the file gets in the {2,
          // -1} case.
          if (take < 0)
            return fail("the disk is full");
          file.append(rest.data(), static_cast<std::size_t>(take));
          return static_cast<std::size_t>(take);
        });
    EXPECT_EQ(file, c.written) << c.what;
    if (c.error == nullptr) {
      EXPECT_TRUE(done.ok()) << c.what << ": " << done.error();
    } else {
      ASSERT_FALSE(done.ok()) << c.what;
      EXPECT_EQ(done.error(), c.error) << c.what;
    }
  }
}

TEST(WriteAll, NothingToWriteCallsNothing) {
  // An empty span ends the loop before its first pass, so the writer must never be called.
  const auto done = write_all({}, [](std::span<const char>) -> Result<std::size_t> {
    ADD_FAILURE() << "called";
    return std::size_t{0};
  });
  EXPECT_TRUE(done.ok());
}

}  // namespace
}  // namespace fw::os
