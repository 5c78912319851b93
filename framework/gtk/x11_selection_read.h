#pragma once

#include <gdk/gdk.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/base/result.h"

struct _XDisplay;

namespace fw::gtk {

// Xlib's Display, Atom and Window, without Xlib's header and its macros.
using XDisplay = ::_XDisplay;
using XAtom = unsigned long;
using XWindow = unsigned long;

// The atom named `name` on the X display `display`.
XAtom x_atom(GdkDisplay* display, const char* name);

// What one conversion of a selection brought.
struct SelectionData {
  XAtom type = 0;
  int format = 8;  // 8, 16 or 32 bits per item
  // The items back to back, 1, 2 or 4 bytes each in the machine's byte order.
  std::vector<std::uint8_t> bytes;
};

enum class SelectionReadFailure {
  NotOffered,  // no owner, or the owner does not convert to the target
  Silent,      // the owner sent nothing for the silence limit
  TooLarge,    // the data would exceed the cap
};

using SelectionReadResult = Result<SelectionData, SelectionReadFailure>;

// One conversion of a selection to a target, read by this process alone: a requestor window of its
// own, the reply in a property of that window, incremental (INCR) transfers followed chunk by
// chunk. The owner may take as long as it likes in all, but each step (the reply, every chunk) must
// come within `silence_limit` of the one before. The read never holds more than `cap` bytes.
//
// Lives on the event-loop thread, listening through GDK's X event stream. `done` runs there once,
// unless the read is destroyed first; destroying it at any time (also from `done`) gives the read
// up: it stops listening and deletes its property. Its window is destroyed then, unless the owner
// may still write to it (it fell silent, or had not answered yet): such a window is kept, deaf,
// until that owner lets the selection go (at most a few are kept).
class X11SelectionRead {
 public:
  struct Request {
    const char* selection = "CLIPBOARD";
    const char* target = nullptr;
    std::size_t cap = 0;
    std::chrono::milliseconds silence_limit{2000};
  };
  using Done = std::function<void(SelectionReadResult)>;

  // Starts the read; nothing when `display` is not an X11 display.
  static std::unique_ptr<X11SelectionRead> start(GdkDisplay* display, const Request& request,
                                                 Done done);
  ~X11SelectionRead();
  X11SelectionRead(const X11SelectionRead&) = delete;
  X11SelectionRead& operator=(const X11SelectionRead&) = delete;

 private:
  X11SelectionRead(GdkDisplay* display, const Request& request, Done done);
  static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  void on_reply(XAtom property);
  void on_chunk();
  // The property's value, deleted from the window as it is read; TooLarge, with nothing fetched,
  // when it holds more than `allowance` bytes.
  SelectionReadResult take_property(std::size_t allowance);
  void rearm_silence_timer();
  void finish(SelectionReadResult result);
  void stop();

  XDisplay* display_;
  XAtom selection_;
  XAtom target_;
  XAtom property_;
  XAtom incr_;
  std::size_t cap_;
  std::chrono::milliseconds silence_limit_;
  Done done_;
  XWindow window_ = 0;
  bool listening_ = false;
  bool incremental_ = false;
  bool answered_ = false;  // the owner has sent all it will send to the window
  guint silence_timer_ = 0;
  SelectionData data_;
};

}  // namespace fw::gtk
