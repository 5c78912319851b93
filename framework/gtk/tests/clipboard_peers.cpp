/*
 * Starts and stops the X clients that the clipboard tests read from and write to, and runs the
 * tests beside the GTK event loop. Each peer is spawned with posix_spawnp with its output on a
 * pipe. start() reads that pipe until the peer's ready line appears, then polls a display
 * connection of the tests' own until some client owns CLIPBOARD. Every wait is capped at
 * kPeerTimeLimit. A 10 ms timer added to the event loop counts ticks, so that a test can show the
 * loop kept turning while a clipboard call was blocked.
 */
#include "framework/gtk/tests/clipboard_peers.h"

#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include "framework/app/beside_loop.h"
#include "framework/app/main_thread.h"
#include "framework/app/platform_backend.h"

// Last: its macros (None, Bool, Status) would spoil the headers above.
#include <X11/Xlib.h>

// The environment handed to each child by posix_spawnp.
extern char** environ;

namespace fw::gtk::testing {
namespace {

// Incremented by the timer on the event-loop thread and read by the test thread, hence atomic.
std::atomic<int> ticks{0};

// Caps each wait for a peer's output and each poll for clipboard ownership.
constexpr auto kPeerTimeLimit = std::chrono::seconds(10);

// A child process with standard input from /dev/null and standard output and error on a pipe.
struct Spawned {
  pid_t pid = -1;
  int output = -1;
};

Spawned spawn(const std::vector<std::string>& args) {
  int pipe_fds[2];
  // O_CLOEXEC keeps both pipe ends out of other children; the dup2 actions below give the child
  // fresh descriptors 1 and 2 without that flag.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0)
    return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  std::vector<char*> argv;
  for (const auto& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Spawned child;
  // On failure pid goes back to -1, which every caller checks before using the child.
  if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    child.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The parent keeps only the read end, so a read reaches end of file once the child and its
  // descriptors are gone.
  close(pipe_fds[1]);
  child.output = pipe_fds[0];
  return child;
}

// Reads from `fd` until `stop(buffer)` holds, the pipe closes or the time limit passes.
template <class Stop>
std::string read_until(int fd, Stop stop) {
  std::string buffer;
  const auto deadline = std::chrono::steady_clock::now() + kPeerTimeLimit;
  // The deadline covers the whole read, not each poll: poll gets only the milliseconds that are
  // left. A stop that never holds reads until end of file, as xclip_output does.
  while (!stop(buffer)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
      break;
    char chunk[65536];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0)
      break;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  return buffer;
}

// The client holding CLIPBOARD, asked on a display connection of the tests' own.
bool clipboard_owned() {
  // Opened once and kept for the life of the process, apart from GTK's own connection.
  static Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)) != None;
}

template <class Condition>
bool wait_for(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + kPeerTimeLimit;
  // Polls every 10 ms, so a condition is noticed at most about 10 ms after it turns true.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The tests' temporary folder, made on first use and removed by run_tests_beside_event_loop.
std::string& temp_dir_path() {
  static std::string path;
  return path;
}

std::string temp_dir() {
  // Made lazily. If mkdtemp fails the path stays empty, and the next call tries again.
  if (temp_dir_path().empty()) {
    char pattern[] = "/tmp/clipboard-test-XXXXXX";
    if (mkdtemp(pattern))
      temp_dir_path() = pattern;
  }
  return temp_dir_path();
}

void remove_temp_dir() {
  if (temp_dir_path().empty())
    return;
  // FTW_DEPTH visits a folder's files before the folder itself, so remove() finds each folder
  // already empty; FTW_PHYS removes symbolic links without following them.
  nftw(
      temp_dir_path().c_str(),
      [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 8,
      FTW_DEPTH | FTW_PHYS);
}

}  // namespace

int run_tests_beside_event_loop(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto backend = app::make_platform_backend();
  // The lambda is the tests' own thread. The timer it adds lands on the default main context,
  // which the calling thread turns.
  auto result = app::run_beside_event_loop(*backend, [] {
    g_timeout_add(
        10, [](gpointer) -> gboolean { return ++ticks, G_SOURCE_CONTINUE; }, nullptr);
    return RUN_ALL_TESTS();
  });
  // Runs whether or not the loop ran, before any error is reported.
  remove_temp_dir();
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().c_str());
    return 1;
  }
  return *result;
}

int event_loop_ticks() {
  return ticks.load();
}

std::unique_ptr<ClipboardOwner> ClipboardOwner::start(const std::vector<std::string>& argv,
                                                      std::string_view ready_line) {
  const Spawned child = spawn(argv);
  if (child.pid < 0)
    return nullptr;
  std::unique_ptr<ClipboardOwner> owner(new ClipboardOwner(child.pid));
  const std::string said = read_until(child.output, [&](const std::string& buffer) {
    return buffer.find(ready_line) != std::string::npos;
  });
  close(child.output);  // the owner may go on writing: it is ignored from here
  // A failure is recorded, but the owner is still returned, so its destructor ends the process.
  if (said.find(ready_line) == std::string::npos || !wait_for(clipboard_owned)) {
    ADD_FAILURE() << argv[0] << " did not take the clipboard: " << said;
  }
  return owner;
}

std::unique_ptr<ClipboardOwner> ClipboardOwner::xclip(const std::string& path,
                                                      const std::string& target) {
  // -verbose makes xclip print the ready line once it is waiting for requests.
  return start({"xclip", "-selection", "clipboard", "-verbose", "-t", target, "-i", path},
               "Waiting for selection request number 1");
}

std::unique_ptr<ClipboardOwner> ClipboardOwner::image_and_text(const std::string& png_path,
                                                               const std::string& text_path) {
  return start({FW_CLIPBOARD_DUAL_OWNER, png_path, text_path}, "ready");
}

std::unique_ptr<ClipboardOwner> ClipboardOwner::incremental(const std::string& path,
                                                            const std::vector<std::string>& targets,
                                                            std::size_t chunk,
                                                            std::chrono::milliseconds pause,
                                                            const std::string& mode) {
  std::vector<std::string> argv = {FW_CLIPBOARD_INCR_OWNER, path, std::to_string(chunk),
                                   std::to_string(pause.count()), mode};
  argv.insert(argv.end(), targets.begin(), targets.end());
  return start(argv, "ready");
}

ClipboardOwner::~ClipboardOwner() {
  // A process stopped by pause() does not act on SIGTERM until it runs again. waitpid then reaps
  // it before the next owner starts.
  kill(pid_, SIGCONT);
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

void ClipboardOwner::pause() {
  kill(pid_, SIGSTOP);
}
void ClipboardOwner::resume() {
  kill(pid_, SIGCONT);
}

std::optional<std::string> xclip_output(const std::string& target) {
  const Spawned child = spawn({"xclip", "-selection", "clipboard", "-o", "-t", target});
  if (child.pid < 0)
    return std::nullopt;
  std::string output = read_until(child.output, [](const std::string&) { return false; });
  close(child.output);
  int status = 0;
  waitpid(child.pid, &status, 0);
  // xclip ends with a nonzero status when the clipboard has nothing under `target`. That gives
  // nullopt, as the image/png checks after set_text rely on.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return output;
}

void empty_clipboard() {
  std::promise<void> done;
  // gtk_clipboard_clear is posted to the main thread, where the event loop runs. The promise holds
  // this thread until it has run.
  app::post_to_main([&] {
    gtk_clipboard_clear(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    done.set_value();
  });
  done.get_future().wait();
  if (!wait_for([] { return !clipboard_owned(); }))
    ADD_FAILURE() << "the clipboard stays owned";
}

std::string temp_file(const std::string& name, std::string_view contents) {
  const std::string path = temp_dir() + "/" + name;
  // Truncates any earlier file of the same name, so tests can reuse names such as "image.png".
  std::ofstream(path, std::ios::binary)
      .write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return path;
}

}  // namespace fw::gtk::testing
