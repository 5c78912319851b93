// A selection read that follows the ICCCM requestor's side by hand, so that it can be bounded,
// timed by silence and given up, none of which GTK's own retrieval offers.
#include "framework/gtk/x11_selection_read.h"

#include <gdk/gdkx.h>

#include <cstring>
#include <utility>
#include <vector>

// Last: its macros (None, Bool, Status) would spoil the headers above.
#include <X11/Xlib.h>

namespace fw::gtk {
namespace {

// The requestor window of a read given up before its owner answered. The owner may still write
// its answer there, and writing to a window that no longer exists is an X error that ends many a
// client (xclip among them); so the window lives on, deaf, until that owner no longer holds the
// selection.
struct RetiredWindow {
  Display* display;
  Window window;
  Atom selection;
  Window owner;
};

constexpr std::size_t kMaxRetiredWindows = 8;

std::vector<RetiredWindow>& retired_windows() {
  static std::vector<RetiredWindow> windows;
  return windows;
}

void retire(Display* display, Window window, Atom selection) {
  XSelectInput(display, window, NoEventMask);
  auto& windows = retired_windows();
  if (windows.size() == kMaxRetiredWindows) {
    XDestroyWindow(windows.front().display, windows.front().window);
    windows.erase(windows.begin());
  }
  windows.push_back({display, window, selection, XGetSelectionOwner(display, selection)});
}

// Destroys the retired windows whose owner has let the selection go.
void destroy_released_windows(Display* display) {
  std::erase_if(retired_windows(), [display](const RetiredWindow& retired) {
    if (retired.display != display ||
        XGetSelectionOwner(display, retired.selection) == retired.owner) {
      return false;
    }
    XDestroyWindow(display, retired.window);
    return true;
  });
}

}  // namespace

XAtom x_atom(GdkDisplay* display, const char* name) {
  return gdk_x11_get_xatom_by_name_for_display(display, name);
}

std::unique_ptr<X11SelectionRead> X11SelectionRead::start(GdkDisplay* display,
                                                          const Request& request, Done done) {
  if (!display || !GDK_IS_X11_DISPLAY(display))
    return nullptr;
  return std::unique_ptr<X11SelectionRead>(new X11SelectionRead(display, request, std::move(done)));
}

X11SelectionRead::X11SelectionRead(GdkDisplay* display, const Request& request, Done done)
    : display_(gdk_x11_display_get_xdisplay(display)),
      selection_(x_atom(display, request.selection)),
      target_(x_atom(display, request.target)),
      property_(x_atom(display, "FW_SELECTION_READ")),
      incr_(x_atom(display, "INCR")),
      cap_(request.cap),
      silence_limit_(request.silence_limit),
      done_(std::move(done)) {
  destroy_released_windows(display_);
  // A window of this read's own: what arrives on it belongs to this read, and an owner that keeps
  // watching an earlier requestor window cannot mistake this read's steps for that one's.
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, CopyFromParent,
                          InputOnly, CopyFromParent, CWEventMask, &attributes);
  gdk_window_add_filter(nullptr, &X11SelectionRead::filter, this);
  listening_ = true;
  XConvertSelection(display_, selection_, target_, property_, window_, CurrentTime);
  XFlush(display_);
  rearm_silence_timer();
}

X11SelectionRead::~X11SelectionRead() {
  stop();
}

GdkFilterReturn X11SelectionRead::filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<X11SelectionRead*>(data);
  const XEvent& event = *static_cast<const XEvent*>(xevent);
  if (event.type == SelectionNotify && event.xselection.requestor == self->window_ &&
      event.xselection.selection == self->selection_) {
    self->on_reply(event.xselection.property);  // may end `self`
    return GDK_FILTER_REMOVE;
  }
  // Property changes also go on to GDK: when this process itself owns the selection, GTK's side
  // of an incremental transfer watches the deletions on this window.
  if (event.type == PropertyNotify && event.xproperty.window == self->window_ &&
      event.xproperty.atom == self->property_ && event.xproperty.state == PropertyNewValue &&
      self->incremental_) {
    self->on_chunk();  // may end `self`
  }
  return GDK_FILTER_CONTINUE;
}

void X11SelectionRead::on_reply(XAtom property) {
  if (property == None)
    return finish(SelectionReadFailure::NotOffered);
  rearm_silence_timer();
  auto reply = take_property(cap_);
  if (!reply)
    return finish(std::move(reply));
  if (reply->type == None)
    return finish(SelectionReadFailure::NotOffered);
  if (reply->type != incr_)
    return finish(std::move(reply));
  // Incremental: the value is a lower bound of the size, and deleting it (done as it was read)
  // asks the owner for the first chunk.
  std::uint32_t lower_bound = 0;
  if (reply->format == 32 && reply->bytes.size() >= sizeof lower_bound)
    std::memcpy(&lower_bound, reply->bytes.data(), sizeof lower_bound);
  if (lower_bound > cap_)
    return finish(SelectionReadFailure::TooLarge);
  incremental_ = true;
}

void X11SelectionRead::on_chunk() {
  rearm_silence_timer();
  auto chunk = take_property(cap_ - data_.bytes.size());
  if (!chunk)
    return finish(std::move(chunk));
  if (chunk->type == None)
    return;
  // A chunk of length zero ends the transfer.
  if (chunk->bytes.empty())
    return finish(std::move(data_));
  if (data_.bytes.empty()) {
    data_.type = chunk->type;
    data_.format = chunk->format;
  }
  data_.bytes.insert(data_.bytes.end(), chunk->bytes.begin(), chunk->bytes.end());
}

SelectionReadResult X11SelectionRead::take_property(std::size_t allowance) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long bytes_after = 0;
  unsigned char* value = nullptr;
  // First the size alone, so that nothing past the allowance is ever fetched.
  if (XGetWindowProperty(display_, window_, property_, 0, 0, False, AnyPropertyType, &type, &format,
                         &items, &bytes_after, &value) != Success) {
    return SelectionData{None, 8, {}};
  }
  if (value)
    XFree(value);
  if (type == None)
    return SelectionData{None, 8, {}};
  if (bytes_after > allowance)
    return SelectionReadFailure::TooLarge;
  const long length_in_words = static_cast<long>((bytes_after + 3) / 4);
  if (XGetWindowProperty(display_, window_, property_, 0, length_in_words, True, AnyPropertyType,
                         &type, &format, &items, &bytes_after, &value) != Success) {
    return SelectionData{None, 8, {}};
  }
  SelectionData data{type, format, {}};
  // Xlib hands items of 16 and 32 bits over as shorts and longs.
  switch (format) {
    case 8:
      data.bytes.assign(value, value + items);
      break;
    case 16:
      for (unsigned long i = 0; i < items; ++i) {
        const auto item = static_cast<std::uint16_t>(reinterpret_cast<const short*>(value)[i]);
        data.bytes.insert(data.bytes.end(), reinterpret_cast<const std::uint8_t*>(&item),
                          reinterpret_cast<const std::uint8_t*>(&item) + sizeof item);
      }
      break;
    case 32:
      for (unsigned long i = 0; i < items; ++i) {
        const auto item = static_cast<std::uint32_t>(reinterpret_cast<const long*>(value)[i]);
        data.bytes.insert(data.bytes.end(), reinterpret_cast<const std::uint8_t*>(&item),
                          reinterpret_cast<const std::uint8_t*>(&item) + sizeof item);
      }
      break;
    default:
      break;
  }
  if (value)
    XFree(value);
  return data;
}

void X11SelectionRead::rearm_silence_timer() {
  if (silence_timer_)
    g_source_remove(silence_timer_);
  silence_timer_ = g_timeout_add(
      static_cast<guint>(silence_limit_.count()),
      [](gpointer data) -> gboolean {
        auto* self = static_cast<X11SelectionRead*>(data);
        self->silence_timer_ = 0;
        self->finish(SelectionReadFailure::Silent);  // may end `self`
        return G_SOURCE_REMOVE;
      },
      this);
}

void X11SelectionRead::finish(SelectionReadResult result) {
  // Only a silent owner may still write to the window.
  answered_ = result || result.error() != SelectionReadFailure::Silent;
  stop();
  Done done = std::move(done_);
  done_ = nullptr;
  if (done)
    done(std::move(result));  // may end `this`: nothing of it is touched after
}

void X11SelectionRead::stop() {
  if (silence_timer_) {
    g_source_remove(silence_timer_);
    silence_timer_ = 0;
  }
  if (listening_) {
    gdk_window_remove_filter(nullptr, &X11SelectionRead::filter, this);
    listening_ = false;
  }
  if (window_) {
    XDeleteProperty(display_, window_, property_);
    if (answered_)
      XDestroyWindow(display_, window_);
    else
      retire(display_, window_, selection_);
    XFlush(display_);
    window_ = 0;
  }
}

}  // namespace fw::gtk
