"""A clipboard owner that has stopped answering (xclip under SIGSTOP) makes a read fail with the
held-by-another-party message after the program's own time limit, while the window goes on
answering: another bridge call and the page's timers get through during the wait. Once the
owner answers again, so does the clipboard."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402

TEXT = "held"
HELD = "The native clipboard is not accessible due to being held by another party."
INVALID = "invalid args `payload` for command `clipboard_write`: missing field `kind`"

# Starts a read; while it waits, makes a second bridge call (one that needs no clipboard) and lets
# a timer fire, noting for each whether the read was still waiting.
READ_WHILE_HELD = """
const clipboard = window.__TOLVAN_SUPPORT_CLIPBOARD__;
const started = performance.now();
let read = null;
const reading = settle(clipboard.read()).then((outcome) => {
  read = Object.assign(outcome, {ms: performance.now() - started});
});
const second = await settle(clipboard.write({text: 'no kind'}));
second.readWaiting = read === null;
const tick = await new Promise((resolve) => setTimeout(() => resolve({readWaiting: read === null}),
                                                      200));
await reading;
return {read, second, tick};
"""

READ = "return await settle(window.__TOLVAN_SUPPORT_CLIPBOARD__.read());"


def test(session):
    driver = clip.start_on_page(session)
    with clip.Xclip(TEXT.encode()) as owner:
        owner.pause()
        seen = driver.run(READ_WHILE_HELD)
        read, second, tick = seen["read"], seen["second"], seen["tick"]
        assert not read["resolved"] and read["error"] == HELD, read
        assert not second["resolved"] and second["error"] == INVALID, second
        assert second["readWaiting"], f"the second call was answered only after the read: {seen}"
        assert tick["readWaiting"], f"the timer fired only after the read: {seen}"

        owner.resume()
        again = driver.run(READ)
        assert again == {"resolved": True, "value": {"kind": "text", "text": TEXT}}, again
    print(f"read refused after {read['ms']:.0f} ms")


e2e.run(test)
