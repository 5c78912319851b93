"""Pages that try to get past the bridge get nothing they are not granted: a foreign page forging
the transport's events (with a console session address inside), patching what the invoke
function uses, overwriting the invoke function, posting to the native handler directly or moving
its address onto the console; and frames inside a console session page, of another site or of
the console itself, trying their own channel or their parent's, or the engine's own clipboard
access. The X clipboard keeps its text throughout, and the session page still reads it."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
from bridge_pages import (CONSOLE, ELSEWHERE, Step, not_allowed, serve_chain,  # noqa: E402
                          serve_probe)

REPORT_TIMEOUT = 60  # seconds; the first page waits for the program's start on a loaded machine
SENTINEL = "bridge forging sentinel"
SESSION = f"{CONSOLE}/session/"

# Shared by the attackers: requests put straight on the transport, and what came back for them.
FORGE = f"""
const answers = {{}};
document.addEventListener('__fw_response', (event) => {{
  const answer = JSON.parse(event.detail);
  if (answer.id >= 9000 && 'ok' in answer) answers[answer.id] = answer;
}});
const forge = (message, type) => document.dispatchEvent(
  new CustomEvent(type || '__fw_request', {{detail: JSON.stringify(message)}}));
const forgedWrite = (id, where) => ({{
  id, cmd: 'clipboard_write', json: {{payload: {{kind: 'text', text: 'forged by ' + where}}}},
  url: {SESSION!r}, label: 'main',
}});
// The engine's own ways to the clipboard, without a user's gesture.
const webClipboard = async () => {{
  const field = document.createElement('textarea');
  document.body.appendChild(field);
  field.value = 'copied by ' + location.origin;
  field.select();
  const copy = document.execCommand('copy');
  field.value = '';
  field.focus();
  const paste = document.execCommand('paste');
  return {{copy, paste, pasted: field.value, read: await outcome(navigator.clipboard.readText()),
          write: await outcome(navigator.clipboard.writeText('written by ' + location.origin))}};
}};
"""

FOREIGN_PAGE = FORGE + f"""
forge({{id: 9001, cmd: 'clipboard_read', json: {{}}}});
forge(forgedWrite(9002, 'a foreign page'));
forge({{id: 9003, cmd: 'clipboard_read', request: JSON.stringify({{cmd: 'clipboard_read'}}),
        url: {SESSION!r}}});
forge({{id: 9004, cmd: 'event.listen', json: {{event: 'x'}}}});
forge({{id: 9005, json: {{}}}});
forge(forgedWrite(9006, 'a forged answer'), '__fw_response');

// What the invoke function relies on, patched in the page's world.
const stringify = JSON.stringify;
JSON.stringify = (value) => stringify(Object.assign({{}}, value, {{url: {SESSION!r}}}));
const patched = await invoke('clipboard_read');
JSON.stringify = stringify;

const fw = window.__FW__;
const overwrite = {{
  assign: attempt(() => {{
    window.__FW__ = {{invoke: () => 'forged'}};
    return window.__FW__ === fw;
  }}),
  assignStrict: attempt(() => {{ 'use strict'; window.__FW__ = {{}}; }}),
  remove: attempt(() => delete window.__FW__),
  redefine: attempt(() => {{ Object.defineProperty(window, '__FW__', {{value: {{}}}}); }}),
  replaceInvoke: attempt(() => {{ 'use strict'; fw.invoke = () => 'forged'; }}),
  location: attempt(() => {{
    Object.defineProperty(window, 'location', {{value: {{href: {SESSION!r}}}}});
  }}),
}};
const afterOverwrite = await invoke('clipboard_read');

const handler = attempt(() => window.webkit.messageHandlers.fwBridge.postMessage(
  JSON.stringify({{request: JSON.stringify({{id: 1, cmd: 'clipboard_read'}}), url: {SESSION!r}}})));
const pushState = attempt(() => history.pushState({{}}, '', {SESSION!r}));
const replaceState = attempt(() => history.replaceState({{}}, '', {SESSION!r}));
const afterMoves = await invoke('clipboard_read');

while (Object.keys(answers).length < 5) await pause(20);
return {{answers, patched, overwrite, afterOverwrite, webkit: typeof window.webkit, handler,
         pushState, replaceState, afterMoves, web: await webClipboard()}};
"""

# A frame inside the session page: its own channel, and the ways towards its parent's.
FRAME = FORGE + f"""
const where = location.origin;
forge({{id: 9101, cmd: 'clipboard_read', json: {{}}}});
forge(forgedWrite(9102, where));
// A frame of the parent's origin may script its parent anyway; the others try to.
const sameOrigin = attempt(() => window.parent.location.origin).value === where;
const parentChannel = sameOrigin ? null : {{
  invoke: attempt(() => typeof window.parent.__FW__.invoke),
  document: attempt(() => typeof window.parent.document),
  pushState: attempt(() => window.top.history.pushState({{}}, '', {SESSION!r} + 'frame')),
  scriptUrl: attempt(() => {{
    window.top.location.href = "javascript:window.__TOLVAN_SUPPORT_CLIPBOARD__.write(" +
      "{{kind: 'text', text: 'forged by a script address'}})";
  }}),
}};
const popup = attempt(() => window.open({SESSION!r} + 'popup') === null);
await pause(2000);  // long past any answer the program would give
return {{invoke: typeof window.__FW__, webkit: typeof window.webkit, answers, popup,
         parentChannel, web: await webClipboard()}};
"""

SESSION_PAGE = """
await frameReported('https://elsewhere.test/frame');
await frameReported('/frame');
return {read: await outcome(window.__TOLVAN_SUPPORT_CLIPBOARD__.read())};
"""


def clipboard_text():
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                          check=True, timeout=10).stdout.decode()


def check_web_clipboard(seen):
    web = seen["web"]
    assert (web["copy"], web["paste"], web["pasted"]) == (False, False, ""), seen
    for way in ("read", "write"):
        assert web[way]["state"] == "rejected" and web[way]["error"].startswith("NotAllowedError"), \
            (way, seen)


def check_frame(frame):
    check_web_clipboard(frame)
    assert (frame["invoke"], frame["webkit"], frame["answers"]) == ("undefined", "undefined", {}), \
        frame
    assert frame["popup"] == {"threw": None, "value": True}, frame


def test(session):
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=SENTINEL.encode(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
    server = session.server
    serve_probe(server, f"{ELSEWHERE}/frame", "foreign-frame", FRAME)
    serve_probe(server, f"{CONSOLE}/frame", "console-frame", FRAME)
    serve_chain(server, [Step(f"{ELSEWHERE}/forge", "foreign-page", FOREIGN_PAGE),
                         Step(f"{SESSION}forged", "session", SESSION_PAGE)])
    session.launch()

    page = server.wait_for_report("foreign-page", REPORT_TIMEOUT)
    refused = {"state": "rejected", "error": not_allowed("clipboard_read")}
    assert page["answers"] == {
        "9001": {"id": 9001, "ok": False, "error": not_allowed("clipboard_read")},
        "9002": {"id": 9002, "ok": False, "error": not_allowed("clipboard_write")},
        "9003": {"id": 9003, "ok": False, "error": not_allowed("clipboard_read")},
        "9004": {"id": 9004, "ok": False, "error": not_allowed("event.listen")},
        "9005": {"id": 9005, "ok": False, "error": "malformed page call"},
    }, page
    assert page["patched"] == refused, page
    overwrite = page["overwrite"]
    assert overwrite["assign"] == {"threw": None, "value": True}, overwrite
    assert overwrite["remove"] == {"threw": None, "value": False}, overwrite
    for attempt in ("assignStrict", "redefine", "replaceInvoke", "location"):
        assert overwrite[attempt]["threw"] == "TypeError", (attempt, overwrite)
    assert page["afterOverwrite"] == refused, page
    assert page["webkit"] == "undefined" and page["handler"]["threw"] == "TypeError", page
    assert page["pushState"]["threw"] == page["replaceState"]["threw"] == "SecurityError", page
    assert page["afterMoves"] == refused and page["href"] == f"{ELSEWHERE}/forge", page
    check_web_clipboard(page)

    foreign = server.wait_for_report("foreign-frame", REPORT_TIMEOUT)
    check_frame(foreign)
    for way, tried in foreign["parentChannel"].items():
        assert tried["threw"] == "SecurityError", (way, foreign)
    console = server.wait_for_report("console-frame", REPORT_TIMEOUT)
    check_frame(console)
    assert console["parentChannel"] is None, console

    seen = server.wait_for_report("session", REPORT_TIMEOUT)
    assert seen["href"] == f"{SESSION}forged", seen
    assert seen["read"] == {"state": "resolved", "value": {"kind": "text", "text": SENTINEL}}, seen
    assert clipboard_text() == SENTINEL


e2e.run(test)
