"""With no handler for https URLs, a page on the service domain that starts the sign-in gets the
"browser-open-failed" result and its event, and standard error says why."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import signin_support as signin  # noqa: E402

SERVICE_PAGE = "https://tolvan.test/signin"
START = signin.start_url("tolvan.test", "scheme=tolvansupport")
FAILURE_PREFIX = "Could not open the system browser for sign-in: "

SERVICE = signin.sign_in_page("""
addEventListener('load', () => { location.href = %r; });
""" % START)


def test(session):
    signin.remove_https_handlers()
    session.server.route(e2e.CONSOLE_HOST, "/",
                         signin.sign_in_page(f"location.replace({SERVICE_PAGE!r});"))
    session.server.route("tolvan.test", "/signin", SERVICE)
    launched, _ = session.launch_and_wait_for_window()

    event = session.server.wait_for_report("auth-event", 30)
    assert event["href"] == SERVICE_PAGE, event
    assert event.get("pending") == {"error": "browser-open-failed"}, event
    assert event["authEvents"] == 1, event

    lines = [line for line in launched.stderr().splitlines() if line.startswith(FAILURE_PREFIX)]
    assert len(lines) == 1 and len(lines[0]) > len(FAILURE_PREFIX), \
        f"standard error: {launched.stderr()!r}"
    print(lines[0])
    assert session.server.requests(path=signin.START_PATH) == []
    assert launched.running()


e2e.run(test)
