"""The main window: its title, inner size and size limits; closing it ends the program with 0."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import x11  # noqa: E402


def test(session):
    launched, window = session.launch_and_wait_for_window()

    assert x11.title(window) == e2e.TITLE, x11.title(window)
    assert x11.pid_of(window) == launched.pid, (x11.pid_of(window), launched.pid)
    size = x11.geometry(window)
    assert (size.width, size.height) == (1280, 860), size
    hints = x11.normal_hints(window)
    assert hints.min_size == (390, 720), hints
    assert hints.max_size is None, hints

    x11.request_close(window)
    code = launched.exit_code(10)
    assert code == 0, f"exit code {code}"
    assert not x11.windows_titled(e2e.TITLE)


e2e.run(test)
