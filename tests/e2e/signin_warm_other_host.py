"""A sign-in callback opened while the window shows a page outside the service domain: the window
still comes back from minimized and takes the focus, and no script reaches the page."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import signin_support as signin  # noqa: E402
import x11  # noqa: E402
from waiting import wait_until  # noqa: E402

OTHER_PAGE = "https://elsewhere.test/"
CALLBACK = "tolvansupport://auth/callback?code=xyz"
QUIET_SECONDS = 4  # how long the page is watched for a delivery that must not come

OTHER = signin.sign_in_page("""
addEventListener('load', () => report('ready', state()));
document.addEventListener('visibilitychange', () => report('visibility', state()));
""", "Elsewhere")


def wait_for_visibility(session, wanted):
    while True:
        seen = session.server.wait_for_report("visibility", 20)
        if seen["visibility"] == wanted:
            return seen


def test(session):
    session.server.route(e2e.CONSOLE_HOST, "/",
                         signin.sign_in_page(f"location.replace({OTHER_PAGE!r});"))
    session.server.route("elsewhere.test", "/", OTHER)
    launched, window = session.launch_and_wait_for_window()
    ready = session.server.wait_for_report("ready", 30)
    assert ready["href"] == OTHER_PAGE, ready

    x11.minimize(window)
    assert wait_until(lambda: x11.wm_state(window) == "Iconic", 10), x11.wm_state(window)
    wait_for_visibility(session, "hidden")
    code = signin.open_deep_link(session, CALLBACK, launched)
    assert code == 0, f"the process started for the callback ended with {code}"

    assert wait_until(lambda: x11.wm_state(window) == "Normal", 10), x11.wm_state(window)
    assert wait_until(lambda: x11.active_window() == window, 10), \
        f"active window {x11.active_window()}, ours {window}"
    shown = wait_for_visibility(session, "visible")
    assert shown["href"] == OTHER_PAGE and not shown["hasPending"], shown
    signin.expect_no_report(session, "auth-event", QUIET_SECONDS)


e2e.run(test)
