// A clipboard owner for the tests that serves the bytes of a file under the given targets and
// sends anything larger than CHUNK bytes incrementally (INCR), one chunk per deletion of the
// property, as the ICCCM has it. Says "ready" once it holds the CLIPBOARD selection.
//   clipboard_incr_owner FILE CHUNK PAUSE_MS MODE TARGET...
// PAUSE_MS: the wait before each chunk. MODE: "whole"; "silent-after:N", where the first transfer
// stops answering once N bytes are out (later transfers are whole); "end-after:N", where every
// transfer ends after N bytes as if the data were complete.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

struct Transfer {
  Atom type = None;
  std::size_t sent = 0;
  std::size_t stop_at = 0;  // the bytes it sends in all before it ends or goes silent
  bool goes_silent = false;
};

struct Mode {
  std::string kind = "whole";
  std::size_t bytes = 0;
};

Mode parse_mode(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos)
    return {text, 0};
  return {text.substr(0, colon), std::stoul(text.substr(colon + 1))};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6)
    return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> data(std::istreambuf_iterator<char>(in), {});
  const std::size_t chunk = std::stoul(argv[2]);
  const auto pause = std::chrono::milliseconds(std::stoul(argv[3]));
  const Mode mode = parse_mode(argv[4]);

  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return 1;
  // A requestor that gave up and destroyed its window is no reason to end.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom targets_atom = XInternAtom(display, "TARGETS", False);
  const Atom incr = XInternAtom(display, "INCR", False);
  std::vector<Atom> offered = {targets_atom};
  for (int i = 5; i < argc; ++i)
    offered.push_back(XInternAtom(display, argv[i], False));

  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  if (XGetSelectionOwner(display, clipboard) != window)
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);

  std::map<std::pair<Window, Atom>, Transfer> transfers;
  bool first_transfer = true;
  auto send_chunk = [&](Window requestor, Atom property, Transfer& transfer) {
    std::this_thread::sleep_for(pause);
    const std::size_t length = std::min(chunk, transfer.stop_at - transfer.sent);
    XChangeProperty(display, requestor, property, transfer.type, 8, PropModeReplace,
                    data.data() + transfer.sent, static_cast<int>(length));
    transfer.sent += length;
    if (length == 0)
      transfers.erase({requestor, property});
  };

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionClear)
      return 0;
    if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
      const auto found = transfers.find({event.xproperty.window, event.xproperty.atom});
      if (found == transfers.end())
        continue;
      Transfer& transfer = found->second;
      if (transfer.goes_silent && transfer.sent >= transfer.stop_at)
        continue;
      send_chunk(event.xproperty.window, event.xproperty.atom, transfer);
      XFlush(display);
      continue;
    }
    if (event.type != SelectionRequest)
      continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property == None ? request.target : request.property;
    bool served = true;
    if (request.target == targets_atom) {
      XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered.data()),
                      static_cast<int>(offered.size()));
    } else if (std::find(offered.begin(), offered.end(), request.target) != offered.end()) {
      Transfer transfer{request.target, 0, data.size(), false};
      if (mode.kind == "end-after") {
        transfer.stop_at = std::min(mode.bytes, data.size());
      } else if (mode.kind == "silent-after" && first_transfer) {
        transfer.stop_at = std::min(mode.bytes, data.size());
        transfer.goes_silent = true;
      }
      first_transfer = false;
      if (data.size() <= chunk && !transfer.goes_silent) {
        XChangeProperty(display, request.requestor, reply.property, request.target, 8,
                        PropModeReplace, data.data(), static_cast<int>(transfer.stop_at));
      } else {
        XSelectInput(display, request.requestor, PropertyChangeMask);
        const long size = static_cast<long>(data.size());
        XChangeProperty(display, request.requestor, reply.property, incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfers[{request.requestor, reply.property}] = transfer;
      }
    } else {
      served = false;
    }
    if (!served)
      reply.property = None;
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
  }
}
