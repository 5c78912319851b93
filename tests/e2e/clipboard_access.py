"""Only console pages under /session/ reach the clipboard commands: every other page, on the
console origin or not, is refused by the bridge before any command runs, and leaves the
clipboard untouched."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402

CONSOLE = e2e.CONSOLE_ORIGIN
# (page, whether it gets the clipboard object: the console origin does, whatever the path)
REFUSED = [
    (f"{CONSOLE}/", True),
    (f"{CONSOLE}/session", True),
    (f"{CONSOLE}/Session/x", True),
    (f"{CONSOLE}/sessions/x", True),
    (f"{CONSOLE}:8443/session/x", False),
    ("https://other.tolvan.test/session/x", False),
]
ALLOWED = f"{CONSOLE}/session/"

EMPTY = ("The clipboard contents were not available in the requested format or the clipboard is "
         "empty.")

# Both commands called through the framework's invoke function, and what the page has.
CALLS = """
return {
  hasClipboard: '__TOLVAN_SUPPORT_CLIPBOARD__' in window,
  read: await settle(window.__FW__.invoke('clipboard_read')),
  write: await settle(window.__FW__.invoke('clipboard_write',
                                           {payload: {kind: 'text', text: 'written'}})),
};
"""


def path_of(url):
    return "/" + url.split("/", 3)[3]


def host_of(url):
    return url.split("/")[2].split(":")[0]


def test(session):
    hosts = sorted({host_of(url) for url, _ in REFUSED})
    driver = clip.start_on_page(session, "/", hosts)
    for url, _ in REFUSED[1:] + [(ALLOWED, True)]:
        driver.serve(host_of(url), path_of(url))

    for index, (url, has_clipboard) in enumerate(REFUSED):
        if index:
            driver.go(url)
        seen = driver.run(CALLS)
        assert seen["hasClipboard"] == has_clipboard, f"{url}: {seen}"
        for command in ("read", "write"):
            expected = {"resolved": False,
                        "error": f"command clipboard_{command} not allowed for this page"}
            assert seen[command] == expected, f"{url}: {command}: {seen[command]}"

    # The session page itself is let through, and finds the clipboard as empty as it was.
    driver.go(ALLOWED)
    seen = driver.run("return await settle(window.__TOLVAN_SUPPORT_CLIPBOARD__.read());")
    assert seen == {"resolved": False, "error": EMPTY}, seen


e2e.run(test)
