"""The program judges a clipboard call by the window's address when the command runs, not by the
page that made it. A session page keeps the clipboard's read function, starts a burst of calls
and moves the window's address off /session/ at once (history.pushState). Every call left the
page while it was the session page, so the bridge lets each one in; those that the command
judges after the move are refused with the gate's message, the others read the clipboard. A
call made after the move is refused by the bridge itself.

(A move to another document cannot show this: the web view reports the old address until the
new document commits, and the old page, which would get the answer, is gone by then.)"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402

TEXT = "before"
BURST = 20  # calls a burst; the later ones are judged after the move
TRIES = 5  # bursts until one of them shows a refusal
GATE = "Clipboard access is restricted to the technician console"
BRIDGE = "command clipboard_read not allowed for this page"

# Starts BURST reads with the kept function, then moves the window's address when `move` is set;
# gives the outcomes and the outcome of one read made after the move.
BURST_SCRIPT = """
const move = %s;
history.replaceState(null, '', %s);
const read = window.__TOLVAN_SUPPORT_CLIPBOARD__.read;
const calls = [];
for (let i = 0; i < %d; i++) calls.push(settle(read()));
if (move) history.pushState(null, '', '/elsewhere');
const later = await settle(read());
return {calls: await Promise.all(calls), later, href: location.href};
"""


def burst(driver, move):
    return driver.run(BURST_SCRIPT % (clip.js(move), clip.js(clip.SESSION_PATH), BURST))


def test(session):
    driver = clip.start_on_page(session)
    read = {"resolved": True, "value": {"kind": "text", "text": TEXT}}
    refused = {"resolved": False, "error": GATE}
    with clip.Xclip(TEXT.encode()):
        # Without a move every call of a burst gets through.
        still = burst(driver, move=False)
        assert all(call == read for call in still["calls"]) and still["later"] == read, still

        for attempt in range(1, TRIES + 1):
            seen = burst(driver, move=True)
            assert seen["href"] == f"{e2e.CONSOLE_ORIGIN}/elsewhere", seen["href"]
            assert seen["later"] == {"resolved": False, "error": BRIDGE}, seen["later"]
            others = [call for call in seen["calls"] if call not in (read, refused)]
            assert not others, f"neither read nor refused by the gate: {others}"
            refusals = seen["calls"].count(refused)
            if refusals:
                break
        else:
            raise AssertionError(f"none of {TRIES} bursts of {BURST} calls had a call judged "
                                 "after the move")
    print(f"burst {attempt}: {refusals} of {BURST} calls refused by the gate")


e2e.run(test)
