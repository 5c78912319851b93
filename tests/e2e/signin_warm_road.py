"""A sign-in callback opened while the program runs minimized: the window comes back and takes the
focus, the console page gets the result and the event, and the process started for the URL exits
0."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import signin_support as signin  # noqa: E402
import x11  # noqa: E402
from waiting import wait_until  # noqa: E402

# (callback, what the page receives)
CALLBACKS = [
    ("tolvansupport://auth/callback?code=xyz", {"code": "xyz"}),
    ("tolvansupport://auth/callback?code=b!d", {"error": "auth-callback-failed"}),
]


def minimize(window):
    x11.minimize(window)
    assert wait_until(lambda: x11.wm_state(window) == "Iconic", 10), x11.wm_state(window)


def check_brought_forward(window):
    assert wait_until(lambda: x11.wm_state(window) == "Normal", 10), x11.wm_state(window)
    assert "_NET_WM_STATE_HIDDEN" not in x11.net_wm_state(window), x11.net_wm_state(window)
    assert wait_until(lambda: x11.active_window() == window, 10), \
        f"active window {x11.active_window()}, ours {window}"


def test(session):
    session.server.route(e2e.CONSOLE_HOST, "/", signin.sign_in_page(
        "addEventListener('load', () => report('ready', state()));"))
    launched, window = session.launch_and_wait_for_window()
    session.server.wait_for_report("ready", 30)

    for number, (callback, payload) in enumerate(CALLBACKS, 1):
        minimize(window)
        code = signin.open_deep_link(session, callback, launched)
        assert code == 0, f"{callback}: the process started for it ended with {code}"
        check_brought_forward(window)
        event = session.server.wait_for_report("auth-event", 30)
        assert event["href"] == f"{e2e.CONSOLE_ORIGIN}/", event
        assert event.get("pending") == payload, (callback, event)
        assert event["authEvents"] == number, event
    assert x11.windows_titled(e2e.TITLE) == [window], x11.windows_titled(e2e.TITLE)


e2e.run(test)
