"""Which remote pages the bridge lets call what: console pages under /session/ reach the clipboard
commands (and read the real X clipboard), every other console path, port or host is refused with
the bridge's own text, so is a console session page calling a framework module command, and so is
every page calling a deep-link, dialog or opener command. A cross-origin frame inside a session
page has no way to call at all."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
from bridge_pages import (CONSOLE, ELSEWHERE, Step, not_allowed, serve_chain,  # noqa: E402
                          serve_probe)

REPORT_TIMEOUT = 60  # seconds; the first page waits for the program's start on a loaded machine
CLIPBOARD_TEXT = "bridge access \u2713 clipboard"
FACILITY_COMMANDS = ["deep-link.get_current", "dialog.message", "opener.open_url"]

# Reads the clipboard through the page's clipboard object, or through the invoke function where
# the page has no clipboard object; then calls a deep-link, a dialog and an opener command.
CALLS = f"""
const clipboard = window.__TOLVAN_SUPPORT_CLIPBOARD__;
const read = await (clipboard ? outcome(clipboard.read()) : invoke('clipboard_read'));
const facilities = {{}};
for (const command of {FACILITY_COMMANDS!r})
  facilities[command] = await invoke(command, {{}});
return {{hasClipboard: clipboard !== undefined, read, facilities}};
"""

# A session page also tries a framework module command and holds a frame of another site.
SESSION_CALLS = """
const listen = await invoke('event.listen', {event: 'bridge-access'});
await frameReported('https://elsewhere.test/frame');
""" + CALLS.replace("return {", "return {listen, ")

FRAME = """
return {
  read: await invoke('clipboard_read'),
  parentInvoke: attempt(() => typeof window.parent.__FW__.invoke),
  topInvoke: attempt(() => typeof window.top.__FW__.invoke),
};
"""

# kind, page, whether the clipboard read reaches the program's command
PLACES = [
    ("root", f"{CONSOLE}/", False),
    ("session-bare", f"{CONSOLE}/session", False),
    ("session-capital", f"{CONSOLE}/Session/", False),
    ("session", f"{CONSOLE}/session/", True),
    ("session-deep", f"{CONSOLE}/session/x/y?q#f", True),
    ("console-8443", "https://console.tolvan.test:8443/session/", False),
    ("subdomain", "https://sub.tolvan.test/session/", False),
    ("elsewhere", f"{ELSEWHERE}/session/", False),
]
SESSION_PAGES = {"session"}


def own_clipboard(text):
    """Makes xclip the owner of the CLIPBOARD selection with text (it stays in the background)."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)


def test(session):
    own_clipboard(CLIPBOARD_TEXT)
    server = session.server
    serve_probe(server, f"{ELSEWHERE}/frame", "frame", FRAME)
    serve_chain(server, [Step(url, kind, SESSION_CALLS if kind in SESSION_PAGES else CALLS)
                         for kind, url, _ in PLACES])
    session.launch()

    for kind, url, reaches in PLACES:
        seen = server.wait_for_report(kind, REPORT_TIMEOUT)
        assert seen["href"] == url, (kind, seen)
        assert seen["hasClipboard"] == url.startswith(CONSOLE + "/"), (kind, seen)
        if reaches:
            assert seen["read"] == {"state": "resolved",
                                    "value": {"kind": "text", "text": CLIPBOARD_TEXT}}, (kind, seen)
        else:
            assert seen["read"] == {"state": "rejected", "error": not_allowed("clipboard_read")}, \
                (kind, seen)
        for command, answer in seen["facilities"].items():
            assert answer == {"state": "rejected", "error": not_allowed(command)}, (kind, seen)
        if kind in SESSION_PAGES:
            assert seen["listen"] == {"state": "rejected", "error": not_allowed("event.listen")}, \
                (kind, seen)

    frame = server.wait_for_report("frame", REPORT_TIMEOUT)
    assert frame["read"] == {"state": "no invoke"}, frame
    assert frame["parentInvoke"]["threw"] == "SecurityError", frame
    assert frame["topInvoke"]["threw"] == "SecurityError", frame


e2e.run(test)
