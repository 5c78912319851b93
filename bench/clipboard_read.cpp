// The stages of a clipboard image read, one by one, on the X clipboard of $DISPLAY while xclip
// serves a PNG file under image/png:
//   Transfer          the file's bytes over the X selection (Xlib, INCR transfers included)
//   GetImage          the system clipboard facility's get image: the transfer, decoding the PNG
//                     and repacking the pixels into tight 8-bit RGBA
//   EncodePng         encode_rgba_to_png of that image
//   Base64            Base64 of the PNG
//   SerializePayload  the image payload's JSON, as the read command answers the page
//   ReadJob           read_clipboard_blocking, all of the above but the JSON, under the lock
// Each runs 10 times, one read per run; the figures are the medians (real time: the work is
// spread over the event-loop thread, xclip and the X server).
//
// The PNG file is $TOLVAN_BENCH_CLIPBOARD_PNG, or else a screenshot-like 3840x2160 picture made
// here. The framework's event loop turns on the main thread, as in the program.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/app/beside_loop.h"
#include "framework/app/clipboard_facility.h"
#include "framework/app/fatal.h"
#include "framework/app/platform_backend.h"
#include "framework/encoding/base64.h"
#include "framework/gtk/clipboard_gtk.h"
#include "native/clipboard-core/png_conversion.h"
#include "native/clipboard-core/tests/sample_images.h"
#include "native/desktop-clipboard/clipboard_jobs.h"
#include "native/desktop-clipboard/desktop_clipboard.h"
#include "native/desktop-clipboard/payload.h"

// Last: its macros (None, Bool, Status) would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

using fw::app::ClipboardImage;

// The PNG file that xclip serves: the given one, or a sample written to a temporary file.
std::string png_path() {
  if (const char* given = std::getenv("TOLVAN_BENCH_CLIPBOARD_PNG"))
    return given;
  static const std::string made = [] {
    const auto png = tolvan::samples::write_rgba_with_libpng(
        tolvan::samples::screenshot_like(3840, 2160), 6, PNG_ALL_FILTERS);
    char path[] = "/tmp/bench-clipboard-read-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, png.data(), png.size()) != static_cast<ssize_t>(png.size())) {
      std::perror("bench_clipboard_read: sample file");
      std::exit(1);
    }
    close(fd);
    return std::string(path);
  }();
  return made;
}

bool clipboard_owned() {
  static Display* display = XOpenDisplay(nullptr);
  return display && XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)) != None;
}

// xclip holding the clipboard with the file under image/png while it lives.
class XclipOwner {
 public:
  explicit XclipOwner(const std::string& path) {
    std::vector<std::string> args = {"xclip",     "-selection", "clipboard", "-t",
                                     "image/png", "-i",         "-quiet",    path};
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "xclip", &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && !clipboard_owned() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~XclipOwner() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XclipOwner(const XclipOwner&) = delete;
  XclipOwner& operator=(const XclipOwner&) = delete;

  bool ready() const { return pid_ > 0 && clipboard_owned(); }

 private:
  pid_t pid_ = -1;
};

// A requestor of the X selection on a display connection of its own.
class XRequestor {
 public:
  XRequestor() : display_(XOpenDisplay(nullptr)) {
    if (!display_)
      return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display_, window_, PropertyChangeMask);
    property_ = XInternAtom(display_, "BENCH_CLIPBOARD_READ", False);
  }
  ~XRequestor() {
    if (display_)
      XCloseDisplay(display_);
  }
  XRequestor(const XRequestor&) = delete;
  XRequestor& operator=(const XRequestor&) = delete;

  // The number of bytes that the CLIPBOARD owner gives for `target`; 0 when it gives none.
  std::size_t transfer(const char* target) {
    if (!display_)
      return 0;
    XConvertSelection(display_, XInternAtom(display_, "CLIPBOARD", False),
                      XInternAtom(display_, target, False), property_, window_, CurrentTime);
    XEvent event;
    do {
      XNextEvent(display_, &event);
    } while (event.type != SelectionNotify);
    if (event.xselection.property == None)
      return 0;
    std::size_t bytes = 0;
    const Atom incremental = XInternAtom(display_, "INCR", False);
    if (take_property(bytes) != incremental)
      return bytes;
    // Taking the INCR property asked for the first piece; each piece taken asks for the next,
    // and an empty one ends the transfer.
    for (bytes = 0;;) {
      do {
        XNextEvent(display_, &event);
      } while (event.type != PropertyNotify || event.xproperty.atom != property_ ||
               event.xproperty.state != PropertyNewValue);
      std::size_t piece = 0;
      take_property(piece);
      if (piece == 0)
        return bytes;
      bytes += piece;
    }
  }

 private:
  // Reads and deletes the property; gives its type and adds its size in bytes to `bytes`.
  Atom take_property(std::size_t& bytes) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, window_, property_, 0, 0x1fffffff, True, AnyPropertyType, &type,
                       &format, &items, &after, &data);
    bytes += items * static_cast<std::size_t>(format == 32 ? sizeof(long) : format / 8);
    if (data)
      XFree(data);
    return type;
  }

  Display* display_;
  Window window_ = 0;
  Atom property_ = None;
};

const fw::app::ImageSizeCheck any_size = [](std::size_t, std::size_t) { return fw::success(); };

fw::app::ClipboardFacility& facility() {
  static const auto clipboard = fw::gtk::make_gtk_clipboard();
  return *clipboard;
}

// The image as the facility gives it, taken once for the stages after it.
const ClipboardImage& clipboard_image() {
  static const ClipboardImage image = [] {
    auto got = facility().get_image(any_size);
    return got ? std::move(got).value() : ClipboardImage{};
  }();
  return image;
}

const std::vector<std::uint8_t>& png_of_image() {
  static const std::vector<std::uint8_t> png = [] {
    auto encoded = tolvan::encode_rgba_to_png(clipboard_image());
    return encoded ? std::move(encoded).value() : std::vector<std::uint8_t>{};
  }();
  return png;
}

void label(benchmark::State& state) {
  const auto& image = clipboard_image();
  state.SetLabel(std::to_string(image.width) + "x" + std::to_string(image.height));
}

void BM_Transfer(benchmark::State& state) {
  XRequestor requestor;
  std::size_t bytes = 0;
  for (auto _ : state)
    bytes = requestor.transfer("image/png");
  if (bytes == 0)
    state.SkipWithError("no image/png on the clipboard");
  state.counters["file_bytes"] = static_cast<double>(bytes);
  label(state);
}

void BM_GetImage(benchmark::State& state) {
  for (auto _ : state) {
    auto image = facility().get_image(any_size);
    if (!image) {
      state.SkipWithError(image.error().display_text().c_str());
      return;
    }
  }
  label(state);
}

void BM_EncodePng(benchmark::State& state) {
  for (auto _ : state) {
    auto png = tolvan::encode_rgba_to_png(clipboard_image());
    if (!png) {
      state.SkipWithError(png.error().c_str());
      return;
    }
  }
  state.counters["png_bytes"] = static_cast<double>(png_of_image().size());
  label(state);
}

void BM_Base64(benchmark::State& state) {
  const auto& png = png_of_image();
  for (auto _ : state)
    benchmark::DoNotOptimize(fw::encoding::base64::encode(png));
  label(state);
}

void BM_SerializePayload(benchmark::State& state) {
  const tolvan::Payload payload{
      tolvan::Payload::Image{fw::encoding::base64::encode(png_of_image())}};
  std::size_t size = 0;
  for (auto _ : state)
    size = tolvan::serialize_payload(payload).size();
  state.counters["json_bytes"] = static_cast<double>(size);
  label(state);
}

void BM_ReadJob(benchmark::State& state) {
  const tolvan::DesktopClipboard clipboard(fw::gtk::make_gtk_clipboard);
  for (auto _ : state) {
    auto read = tolvan::read_clipboard_blocking(clipboard);
    if (!read) {
      state.SkipWithError(read.error().c_str());
      return;
    }
  }
  label(state);
}

void stage(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(10);
}

BENCHMARK(BM_Transfer)->Apply(stage);
BENCHMARK(BM_GetImage)->Apply(stage);
BENCHMARK(BM_EncodePng)->Apply(stage);
BENCHMARK(BM_Base64)->Apply(stage);
BENCHMARK(BM_SerializePayload)->Apply(stage);
BENCHMARK(BM_ReadJob)->Apply(stage);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto backend = fw::app::make_platform_backend();
  // The benchmarks run beside the event loop, which serves the facility's clipboard requests.
  auto status = fw::app::run_beside_event_loop(*backend, [] {
    const XclipOwner owner(png_path());
    if (!owner.ready()) {
      std::fputs("bench_clipboard_read: xclip did not take the clipboard\n", stderr);
      return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  });
  if (!status) {
    std::fprintf(stderr, "bench_clipboard_read: %s (it needs an X display)\n",
                 status.error().c_str());
    return 1;
  }
  if (!std::getenv("TOLVAN_BENCH_CLIPBOARD_PNG"))
    unlink(png_path().c_str());
  // The static clipboard handle is not torn down: end at once.
  fw::app::exit_now(*status);
}
