"""Started by a sign-in callback, the program shows the console, whose first page holds the result
without an event; a reload does not assign it again, the first page of another subdomain does,
once."""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import signin_support as signin  # noqa: E402

CALLBACK = "tolvansupport://auth/callback?code=abc"
CONSOLE_PAGE = f"{e2e.CONSOLE_ORIGIN}/"
SUBDOMAIN_PAGE = "https://sub.tolvan.test/"


def visiting_page(then):
    """Reports each visit of its origin; reloads after the first, goes to then after the second."""
    return signin.sign_in_page("""
const then = %s;
const visit = Number(sessionStorage.getItem('visit') || 0) + 1;
sessionStorage.setItem('visit', String(visit));
addEventListener('load', async () => {
  await report('visit', Object.assign(state(), {visit: visit}));
  if (visit === 1) location.reload();
  else if (then) location.href = then;
});
""" % json.dumps(then))


# (page, visit, whether the result is assigned on it)
VISITS = [
    (CONSOLE_PAGE, 1, True),
    (CONSOLE_PAGE, 2, False),
    (SUBDOMAIN_PAGE, 1, True),
    (SUBDOMAIN_PAGE, 2, False),
]


def test(session):
    session.server.route(e2e.CONSOLE_HOST, "/", visiting_page(SUBDOMAIN_PAGE))
    session.server.route("sub.tolvan.test", "/", visiting_page(""))
    launched, _ = session.launch_and_wait_for_window(CALLBACK)

    for page, visit, assigned in VISITS:
        seen = session.server.wait_for_report("visit", 30)
        assert (seen["href"], seen["visit"]) == (page, visit), seen
        assert seen["hasPending"] == assigned, seen
        if assigned:
            assert seen["pending"] == {"code": "abc"}, seen
        assert seen["coldMark"] == "1", seen
    assert session.server.reports("auth-event") == [], session.server.reports("auth-event")
    assert launched.running()


e2e.run(test)
