"""A console page that navigates to the sign-in start, on the console host or on the service domain:
the user's default browser gets that very URL, the navigation is cancelled in the window, and the
page stays."""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import signin_support as signin  # noqa: E402

STARTS = [
    signin.start_url(e2e.CONSOLE_HOST, "x=1&scheme=tolvansupport"),
    signin.start_url("tolvan.test", "x=1&scheme=tolvansupport"),
]

# Navigates to each start in turn; a second later reports where it is.
CONSOLE = signin.sign_in_page("""
const starts = %s;
const pause = () => new Promise(resolve => setTimeout(resolve, 1000));
addEventListener('load', async () => {
  for (const start of starts) {
    location.href = start;
    await pause();
    await report('still-here',
                 Object.assign(state(), {start: start, historyLength: history.length}));
  }
});
""" % json.dumps(STARTS))


def test(session):
    browser = signin.FakeBrowser()
    session.server.route(e2e.CONSOLE_HOST, "/", CONSOLE)
    launched, _ = session.launch_and_wait_for_window()

    for start in STARTS:
        stayed = session.server.wait_for_report("still-here", 30)
        assert stayed["start"] == start, stayed
        assert stayed["href"] == f"{e2e.CONSOLE_ORIGIN}/", stayed
        assert stayed["historyLength"] == 1 and stayed["authEvents"] == 0, stayed

    launches = browser.wait_for_launches(len(STARTS), 20)
    assert sorted(launches) == sorted([start] for start in STARTS), launches
    assert session.server.requests(path=signin.START_PATH) == [], \
        session.server.requests(path=signin.START_PATH)
    assert launched.running()
    assert "Could not open the system browser" not in launched.stderr(), launched.stderr()


e2e.run(test)
