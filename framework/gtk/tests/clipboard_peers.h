#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Support for tests of the system clipboard on a real X display, with other programs (xclip and a
// small GTK program of the tests) as the peers that put data on the clipboard and read it back.
namespace fw::gtk::testing {

// Runs this binary's tests on a thread of their own while the calling (main) thread turns the
// GTK event loop, as in the program; returns the tests' result. For main().
int run_tests_beside_event_loop(int argc, char** argv);

// How often a 10 ms timer of the event loop has fired so far: grows while the loop turns.
int event_loop_ticks();

// Another X client holding the CLIPBOARD selection, in a process of its own that ends with this.
class ClipboardOwner {
 public:
  // xclip serving the bytes of the file under `target` ("UTF8_STRING", "image/png", ...).
  static std::unique_ptr<ClipboardOwner> xclip(const std::string& path, const std::string& target);
  // A GTK program serving the image of a PNG file and a text at once.
  static std::unique_ptr<ClipboardOwner> image_and_text(const std::string& png_path,
                                                        const std::string& text_path);
  // An owner of ours serving the bytes of the file under each of `targets`, incrementally in
  // chunks of `chunk` bytes above that size, waiting `pause` before each chunk. `mode` as
  // clipboard_incr_owner.cpp describes it ("whole", "silent-after:N", "end-after:N").
  static std::unique_ptr<ClipboardOwner> incremental(const std::string& path,
                                                     const std::vector<std::string>& targets,
                                                     std::size_t chunk,
                                                     std::chrono::milliseconds pause,
                                                     const std::string& mode = "whole");
  ~ClipboardOwner();
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  void pause();   // SIGSTOP: the owner stops answering
  void resume();  // SIGCONT

 private:
  explicit ClipboardOwner(pid_t pid) : pid_(pid) {}
  static std::unique_ptr<ClipboardOwner> start(const std::vector<std::string>& argv,
                                               std::string_view ready_line);
  pid_t pid_;
};

// The clipboard's contents under `target` as xclip reads them; nothing when xclip fails.
std::optional<std::string> xclip_output(const std::string& target);

// Gives up this process's own claim on the clipboard and waits until no client holds it.
void empty_clipboard();

// A file with `contents` in a temporary folder of the tests; gives its path.
std::string temp_file(const std::string& name, std::string_view contents);

}  // namespace fw::gtk::testing
