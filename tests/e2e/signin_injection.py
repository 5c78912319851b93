"""Shell syntax in a sign-in start or a callback is data: nothing runs, the browser gets the start
URL as the URL standard writes it, and the callbacks give their usual results."""

import glob
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import signin_support as signin  # noqa: E402

SCRATCH = os.environ.get("E2E_SANDBOX_DIR", "/tmp")


def attempt(number):
    """A command that leaves a file behind if any shell ever runs it."""
    return f"touch${{IFS}}{SCRATCH}/pwned-{number}"


START = signin.start_url(e2e.CONSOLE_HOST, (
    f"x=$(touch {SCRATCH}/pwned-1)&y=`{attempt(2)}`&z=\";{attempt(3)};\"&w=';{attempt(4)};'"
    "&scheme=tolvansupport"))
# The query as a URL parser writes it: space and both quotes percent-encoded, the rest kept.
START_AS_OPENED = START.replace(" ", "%20").replace('"', "%22").replace("'", "%27")

# (callback, what the page receives)
CALLBACKS = [
    (f"tolvansupport://auth/callback?code=abc&state=$({attempt(5)})&q=\"'`{attempt(6)}`'\"",
     {"code": "abc"}),
    (f"tolvansupport://auth/callback?code=$({attempt(7)})", {"error": "auth-callback-failed"}),
    (f"tolvansupport://auth/callback?code=abc'+%2B+`{attempt(8)}`",
     {"error": "auth-callback-failed"}),
]

CONSOLE = signin.sign_in_page("""
addEventListener('load', async () => {
  await report('ready', state());
  location.href = %s;
  setTimeout(() => report('still-here', state()), 1000);
});
""" % json.dumps(START))


def test(session):
    browser = signin.FakeBrowser()
    session.server.route(e2e.CONSOLE_HOST, "/", CONSOLE)
    launched, _ = session.launch_and_wait_for_window()

    session.server.wait_for_report("ready", 30)
    assert browser.wait_for_launches(1, 20) == [[START_AS_OPENED]], browser.launches()
    still = session.server.wait_for_report("still-here", 20)
    assert still["href"] == f"{e2e.CONSOLE_ORIGIN}/", still

    for callback, payload in CALLBACKS:
        code = signin.open_deep_link(session, callback, launched)
        assert code == 0, f"{callback}: the process started for it ended with {code}"
        event = session.server.wait_for_report("auth-event", 30)
        assert event.get("pending") == payload, (callback, event)

    assert glob.glob(f"{SCRATCH}/pwned-*") == [], glob.glob(f"{SCRATCH}/pwned-*")
    assert session.server.requests(path=signin.START_PATH) == []


e2e.run(test)
