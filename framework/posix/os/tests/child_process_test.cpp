/*
 * Tests run_and_wait and start_detached with /bin/sh. Each table script must end as listed, by
 * exit code or by a signal with the system's description. A missing program must fail with the
 * system's ENOENT text from both calls, and a detached start must return before its program
 * finishes.
 */
#include "framework/os/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/os/testing/scratch_folder.h"

namespace fw::os {
namespace {

struct EndCase {
  const char* script;
  ProcessEnd end;
};

const EndCase end_cases[] = {
    {"exit 0", Exited{0}},
    {"exit 3", Exited{3}},
    {"exit 255", Exited{255}},
    {"kill -KILL $$", Signalled{9, "Killed"}},
    {"kill -TERM $$", Signalled{15, "Terminated"}},
};

// Two ends match only when they are the same alternative with equal fields.
bool same_end(const ProcessEnd& a, const ProcessEnd& b) {
  if (const auto* exited = std::get_if<Exited>(&a))
    return std::holds_alternative<Exited>(b) && std::get<Exited>(b).code == exited->code;
  const auto& signalled = std::get<Signalled>(a);
  return std::holds_alternative<Signalled>(b) &&
         std::get<Signalled>(b).signal == signalled.signal &&
         std::get<Signalled>(b).description == signalled.description;
}

TEST(RunAndWait, GivesTheExitCodeOrTheEndingSignal) {
  for (const EndCase& c : end_cases) {
    // "kill $$" signals the shell itself, so the shell ends by that signal and not with an exit
    // code.
    const auto ended = run_and_wait("/bin/sh", {"-c", c.script});
    ASSERT_TRUE(ended.ok()) << c.script << ": " << ended.error();
    EXPECT_TRUE(same_end(*ended, c.end)) << c.script;
  }
}

TEST(StartingAProgram, ThatIsMissingFailsWithTheSystemsText) {
  const auto waited = run_and_wait("/nonexistent/program", {});
  ASSERT_FALSE(waited.ok());
  EXPECT_EQ(waited.error(), "No such file or directory (os error 2)");
  const auto detached = start_detached("/nonexistent/program", {});
  ASSERT_FALSE(detached.ok());
  EXPECT_EQ(detached.error(), "No such file or directory (os error 2)");
}

TEST(StartDetached, StartsTheProgramAndReturnsAtOnce) {
  testing::ScratchFolder scratch;
  const auto done = scratch.path() / "done";
  // The program waits until this side has seen the start call return.
  const auto go = scratch.path() / "go";
  // The "sh" argument becomes $0, so the go and done paths arrive as $1 and $2.
  const auto started = start_detached(
      "/bin/sh", {"-c", "while [ ! -e \"$1\" ]; do sleep 0.05; done; echo ran > \"$2\"", "sh",
                  go.string(), done.string()});
  ASSERT_TRUE(started.ok()) << started.error();
  // go is created only after start_detached has returned; a call that waited would never return,
  // since the script loops until go exists.
  std::ofstream(go).put('\n');
  // The deadline keeps a failed start from hanging the test; the text check then fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(done) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(done);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "ran");
}

}  // namespace
}  // namespace fw::os
