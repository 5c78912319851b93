"""The sandbox itself, with WebKitGTK's MiniBrowser as the client: every test host resolves to the
loopback test server and is trusted on both ports, and a window on the sandbox's display closes
with exit code 0. Runs without the program."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import pages  # noqa: E402
import x11  # noqa: E402

ORIGINS = [f"https://{host}" for host in os.environ["E2E_HOSTS"].split()] + \
    ["https://other.tolvan.test:8443"]


def test(session):
    # A chain of pages, one per origin: each reports where it is and moves on to the next.
    for origin, following in zip(ORIGINS, ORIGINS[1:] + [None]):
        host, _, port = origin.split("://")[1].partition(":")
        onward = f"location.replace({following + '/'!r})" if following else ""
        session.server.route(host, "/", pages.page(
            f"report('hop', {{origin: location.origin}}).then(() => {{ {onward} }});", "Hop"),
            port=int(port or 443))
    browser = session.launch(ORIGINS[0] + "/")
    for origin in ORIGINS:
        report = session.server.wait_for_report("hop", 30)
        assert report["origin"] == origin, (report, origin)

    windows = [w for w in x11.managed_windows() if x11.pid_of(w) == browser.pid]
    assert len(windows) == 1, windows
    x11.request_close(windows[0])
    code = browser.exit_code(10)
    assert code == 0, f"exit code {code}"


e2e.run(test)
