// A program for the restart tests. Started without arguments it is the restarted program and says
// so on standard output. Started with one, it readies its own file as the argument says and then
// restarts itself:
//   as-is     the file stays;
//   removed   the file is deleted, so nothing is there to start;
//   replaced  a copy takes the file's place, as an installer replaces a program.
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "framework/os/process.h"
#include "native/desktop-updates/relaunch.h"

int main(int argc, char** argv) {
  if (argc == 1) {
    std::puts("started again");
    return 0;
  }
  const std::string_view how = argv[1];
  if (auto own = fw::os::own_executable()) {
    const std::filesystem::path file = *own;
    std::error_code error;
    if (how == "removed") {
      std::filesystem::remove(file, error);
    } else if (how == "replaced") {
      const std::filesystem::path copy = file.string() + ".new";
      std::filesystem::copy_file(file, copy, error);
      if (!error)
        std::filesystem::rename(copy, file, error);
    }
    if (error) {
      std::fprintf(stderr, "could not ready %s: %s\n", file.c_str(), error.message().c_str());
      return 2;
    }
  }
  tolvan::relaunch_app();
}
