"""Windows on the sandbox's X display, seen and driven the way a window manager and a user would:
xprop and xwininfo to read, xdotool and client messages to act."""

import ctypes
import re
import subprocess
from dataclasses import dataclass

from waiting import wait_until


def _run(*argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def _prop(window, name):
    return _run("xprop", "-id", str(window), name)


def _root_prop(name):
    return _run("xprop", "-root", name)


def managed_windows():
    """The client windows the window manager manages (mapped or minimized), oldest first."""
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", _root_prop("_NET_CLIENT_LIST"))]


def title(window):
    match = re.search(r'= "(.*)"', _prop(window, "_NET_WM_NAME"))
    return match.group(1) if match else None


def pid_of(window):
    match = re.search(r"= (\d+)", _prop(window, "_NET_WM_PID"))
    return int(match.group(1)) if match else None


def windows_titled(name):
    return [w for w in managed_windows() if title(w) == name]


def wait_for_window(name, timeout, still_starting=lambda: True):
    """The window titled name, once the window manager has mapped it; gives up early once
    still_starting() is false (say, the process that was to show it has ended)."""
    def mapped():
        return [w for w in windows_titled(name) if wm_state(w) == "Normal"] or not still_starting()

    found = wait_until(mapped, timeout)
    if found is True or not found:
        raise TimeoutError(f"no window titled {name!r} within {timeout} s; windows: "
                           f"{[(hex(w), title(w)) for w in managed_windows()]}")
    return found[0]


@dataclass
class Geometry:
    x: int  # upper left corner of the inner (client) area, on the screen
    y: int
    width: int
    height: int


def geometry(window):
    info = _run("xwininfo", "-id", str(window))

    def field(label):
        return int(re.search(rf"{label}:\s+(-?\d+)", info).group(1))

    return Geometry(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                    field("Height"))


@dataclass
class SizeHints:
    min_size: tuple  # (width, height) or None
    max_size: tuple


def normal_hints(window):
    hints = _prop(window, "WM_NORMAL_HINTS")

    def size(label):
        match = re.search(rf"program specified {label} size: (\d+) by (\d+)", hints)
        return (int(match.group(1)), int(match.group(2))) if match else None

    return SizeHints(size("minimum"), size("maximum"))


def wm_state(window):
    """ICCCM WM_STATE: "Normal", "Iconic", "Withdrawn", or None when the window has none."""
    match = re.search(r"window state: (\w+)", _prop(window, "WM_STATE"))
    return match.group(1) if match else None


def net_wm_state(window):
    """The _NET_WM_STATE atoms, for instance {"_NET_WM_STATE_HIDDEN"}."""
    return set(re.findall(r"_NET_WM_STATE_\w+", _prop(window, "_NET_WM_STATE").split("=", 1)[-1]))


def active_window():
    match = re.search(r"window id # (0x[0-9a-f]+)", _root_prop("_NET_ACTIVE_WINDOW"))
    return int(match.group(1), 16) if match else None


def minimize(window):
    _run("xdotool", "windowminimize", "--sync", str(window))


def request_close(window):
    """Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW)."""
    _send_client_message(window, "WM_PROTOCOLS", "WM_DELETE_WINDOW")


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("message", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _send_client_message(window, message_type, protocol):
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        raise OSError("cannot open the X display")
    try:
        event = _Event()
        client_message = 33
        event.message.type = client_message
        event.message.window = window
        event.message.message_type = xlib.XInternAtom(display, message_type.encode(), 0)
        event.message.format = 32
        event.message.data[0] = xlib.XInternAtom(display, protocol.encode(), 0)
        event.message.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise OSError("XSendEvent failed")
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)
