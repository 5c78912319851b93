"""Windows on the sandbox's X display, seen and driven the way a window manager and a user would:
xprop and xwininfo to read, xdotool and client messages to act."""

import re
import subprocess
from dataclasses import dataclass

import xlib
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
        why = "before the process ended" if found is True else f"within {timeout} s"
        raise TimeoutError(f"no window titled {name!r} {why}; windows: "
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
    xlib.send_protocol_message(window, "WM_PROTOCOLS", "WM_DELETE_WINDOW")
