#include "native/desktop-updates/relaunch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework/os/child_process.h"

namespace tolvan {
namespace {

namespace fs = std::filesystem;

// A scratch folder of its own. It may hold a tree deeper than a path can name, so the system's
// own remover takes it away.
class Scratch {
 public:
  Scratch() {
    std::random_device random;
    do {
      path_ = fs::temp_directory_path() / ("relaunch-" + std::to_string(random()));
    } while (!fs::create_directory(path_));
  }
  ~Scratch() { static_cast<void>(fw::os::run_and_wait("/bin/rm", {"-rf", path_.string()})); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Copies the probe `levels` folders deep into `folder` and runs it there with `how`. Its output
// and that of any program it starts go through one pipe, read to its end, so the lines are
// complete once every writer has ended: the probe's exit status and, if a new program started,
// its line.
std::vector<std::string> restart_output(const fs::path& folder, int levels, const char* how) {
  const fs::path output = folder / "output";
  const char* script =
      "cd \"$1\" || exit 90\n"
      "i=0\n"
      "while [ \"$i\" -lt \"$2\" ]; do mkdir \"$3\" && cd -P \"$3\" || exit 91; i=$((i+1)); done\n"
      "cp \"$4\" ./probe || exit 92\n"
      "{ ./probe \"$5\"; echo \"exit $?\"; } | cat > \"$6\"\n";
  const std::string level_name(200, 'd');
  const auto ran =
      fw::os::run_and_wait("/bin/sh", {"-c", script, "sh", folder.string(), std::to_string(levels),
                                       level_name, TOLVAN_RELAUNCH_PROBE, how, output.string()});
  EXPECT_TRUE(ran.ok()) << ran.error();
  EXPECT_TRUE(ran.ok() && std::holds_alternative<fw::os::Exited>(*ran) &&
              std::get<fw::os::Exited>(*ran).code == 0)
      << "the script itself failed";
  return lines_of(output);
}

struct RestartCase {
  const char* what;
  int levels;  // folders between the scratch folder and the probe
  const char* how;
  std::vector<std::string> lines;  // sorted
};

// clang-format off
const RestartCase restart_cases[] = {
    {"starts the program again",          0,  "as-is",    {"exit 0", "started again"}},
    {"starts what replaced the program",  0,  "replaced", {"exit 0", "started again"}},
    // Nothing at the program's path: the start fails and is not reported.
    {"the new process fails to start",    0,  "removed",  {"exit 0"}},
    // Deeper than a path can name: the system cannot give the program's own path.
    {"the own path cannot be found",      25, "as-is",    {"exit 0"}},
};
// clang-format on

TEST(RelaunchApp, ExitsWithZeroWhetherOrNotTheProgramStartsAgain) {
  for (const RestartCase& c : restart_cases) {
    Scratch scratch;
    EXPECT_EQ(restart_output(scratch.path(), c.levels, c.how), c.lines) << c.what;
  }
}

}  // namespace
}  // namespace tolvan
