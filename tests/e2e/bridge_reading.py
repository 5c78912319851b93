"""An embedded page, shown by the bridge host, sends an event.emit whose payload nests 30,000
levels deep: the bridge refuses it as it reads it, before anything copies or walks it, and the
program stays up and answers the next call.

Run against the bridge host (tests/e2e/bridge_host), not the program."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
from bridge_pages import LOCAL_REPORT_SCRIPT, probe_page  # noqa: E402

REPORT_TIMEOUT = 60  # seconds; the first page waits for the program's start on a loaded machine

PROBE = r"""
let deep = null;
for (let i = 0; i < 30000; i++) deep = [deep];
const nested = await invoke('event.emit', {event: 'bridge-deep', payload: deep});
const after = await invoke('event.emit', {event: 'bridge-after'});
return {nested, after};
"""


def test(session):
    path = os.path.join(os.environ["E2E_SANDBOX_DIR"], "reading.html")
    with open(path, "w", encoding="utf-8") as page:
        page.write(probe_page("reading", PROBE, report_script=LOCAL_REPORT_SCRIPT))
    launched = session.launch("main", path)

    seen = session.server.wait_for_report("reading", REPORT_TIMEOUT)
    assert seen["nested"] == {"state": "rejected",
                              "error": "malformed page call: JSON nested deeper than 128 levels"}, \
        seen
    assert seen["after"] == {"state": "resolved", "value": None}, seen
    assert launched.running(), "the program ended"


e2e.run(test)
