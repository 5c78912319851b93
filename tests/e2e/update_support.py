"""What the update tests share: the release service on the session's server, the menu item, and
the update dialogs found, read and answered by their labels over AT-SPI."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import atspi  # noqa: E402
import e2e  # noqa: E402,F401
import x11  # noqa: E402
from atspi import Atspi, GLib  # noqa: E402
from release_service import (INSTALLED_VERSION, MANIFEST_PATH, Reply,  # noqa: E402,F401
                             ReleaseService, installer_url, manifest_json, sha256_hex)
from waiting import wait_until  # noqa: E402

NEWER = "0.2.0"
CURRENT = INSTALLED_VERSION
DIALOG_TIMEOUT = 30  # seconds from a trigger to its dialog on a loaded machine
TIMER_FIRST_ATTEMPT = 3.0

TITLES = {
    "up_to_date": "Tolvan Support Updates",
    "check_failed": "Could Not Check for Updates",
    "available": "Tolvan Support Update Available",
    "download_failed": "Update Download Failed",
    "install_failed": "Update Installation Failed",
    "restart": "Update Ready",
}


def available_text(version):
    return (f"Tolvan Support {version} is available. You have {CURRENT}.\n\n"
            "Would you like to install the update now?")


def restart_text(version):
    return (f"Tolvan Support {version} was installed successfully.\n\n"
            "Restart Tolvan Support now to finish updating?")


UP_TO_DATE_TEXT = f"Tolvan Support {CURRENT} is up to date."


def install_failed_text(error):
    return (f"Could not complete update installation: {error}\n\n"
            "You can continue using the current version.")


def release_service(session):
    return ReleaseService(server=session.server)


def publish_current(service):
    """A manifest naming the installed version: nothing to update."""
    service.publish(CURRENT, "tolvan-support.deb", b"same", format="deb")


def publish_newer(service, installer=b"#!/bin/sh\nexit 0\n", name="tolvan-support.deb"):
    return service.publish(NEWER, name, installer, format="deb")


def manifest_requests(service):
    return len(service.requests(MANIFEST_PATH))


def press_check_for_updates(app):
    menu_bar = atspi.wait_for(app, Atspi.Role.MENU_BAR, 10)
    menu = next(m for m in atspi.children(menu_bar) if m.get_name() == "Software Updates")
    item = next(i for i in atspi.children(menu) if i.get_name() == "Check for Updates\u2026")
    Atspi.Action.do_action(item, 0)


class Dialog:
    """One open update dialog of the program."""

    def __init__(self, accessible):
        self.accessible = accessible
        self.title = accessible.get_name()

    def text(self):
        labels = [label.get_name() for label in atspi.descendants(self.accessible, Atspi.Role.LABEL)]
        return "\n".join(label for label in labels if label)

    def buttons(self):
        return [b.get_name() for b in atspi.descendants(self.accessible, Atspi.Role.PUSH_BUTTON)]

    def press(self, label):
        button = next(b for b in atspi.descendants(self.accessible, Atspi.Role.PUSH_BUTTON)
                      if b.get_name() == label)
        Atspi.Action.do_action(button, 0)

    def close_box(self):
        """Closes the dialog as its close box does, through the window manager."""
        windows = wait_until(lambda: x11.windows_titled(self.title), 10, interval=0.2)
        assert len(windows) == 1, f"{len(windows)} windows titled {self.title!r}"
        x11.request_close(windows[0])


def dialogs(app):
    """The program's open update dialogs, in the order the accessibility tree lists them."""
    found = []
    for index in range(app.get_child_count()):
        child = app.get_child_at_index(index)
        try:
            if child is not None and child.get_name() in TITLES.values() and \
                    child.get_state_set().contains(Atspi.StateType.SHOWING):
                found.append(Dialog(child))
        except GLib.Error:
            continue  # a dialog that went away meanwhile
    return found


def titles(app):
    return sorted(d.title for d in dialogs(app))


def wait_for_dialog(app, title, timeout=DIALOG_TIMEOUT, count=1):
    """The open dialog of this title, once count of them are open."""
    def open_ones():
        same = [d for d in dialogs(app) if d.title == title]
        return same if len(same) >= count else None

    found = wait_until(open_ones, timeout, interval=0.2)
    if not found:
        raise TimeoutError(f"no dialog {title!r} within {timeout} s; open: {titles(app)}")
    return found[-1]


def wait_until_closed(app, title, timeout=10):
    assert wait_until(lambda: title not in titles(app), timeout, interval=0.2), titles(app)


def stays(probe, seconds):
    """True when probe() holds throughout the next seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe():
            return False
        time.sleep(0.1)
    return True


def start(session, **launch):
    """Starts the program; its process, window and accessible application."""
    launched, window = session.launch_and_wait_for_window(**launch)
    return launched, window, atspi.application(launched.pid, 20)


def wait_for_timer_check(service, launched_at):
    """The timer's first check: its manifest request and the seconds from launch to it."""
    request = service.wait_for_request(MANIFEST_PATH, 30)
    return request, request.time - launched_at

