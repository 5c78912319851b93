"""What the shell's initialisation script gives each page: the frozen native information on the
console host (any port) and the service's subdomains, the locked clipboard object on the console
origin only, nothing on the bare service domain (no sign-in in this launch), on other hosts or in
frames; what a page can and cannot change of them."""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
from bridge_pages import CONSOLE, ELSEWHERE, Step, serve_chain, serve_probe  # noqa: E402
from build_version import VERSION  # noqa: E402

NATIVE_INFO = ('{"authScheme":"tolvansupport",'
               '"checkUrl":"https://console.tolvan.test/__native/check-for-updates",'
               f'"version":"{VERSION}"}}')
REPORT_TIMEOUT = 60  # seconds; the first page waits for the program's start on a loaded machine

# A console session page: what it sees, what its attempts to change the globals do, and what its
# frame (same origin, under /session/ too) sees.
TAMPER = """
const seen = globalsSeen();
const held = window.__TOLVAN_SUPPORT_CLIPBOARD__;
const info = window.__TOLVAN_SUPPORT_NATIVE__;
const tamper = {
  assign: attempt(() => { window.__TOLVAN_SUPPORT_CLIPBOARD__ = {version: 2}; }),
  assignStrict: attempt(() => {
    'use strict';
    window.__TOLVAN_SUPPORT_CLIPBOARD__ = {version: 2};
  }),
  remove: attempt(() => delete window.__TOLVAN_SUPPORT_CLIPBOARD__),
  removeStrict: attempt(() => { 'use strict'; return delete window.__TOLVAN_SUPPORT_CLIPBOARD__; }),
  redefine: attempt(() => {
    Object.defineProperty(window, '__TOLVAN_SUPPORT_CLIPBOARD__', {value: {}});
  }),
  replaceRead: attempt(() => { 'use strict'; held.read = () => 'forged'; }),
  addMember: attempt(() => { 'use strict'; held.extra = 1; }),
  changeNative: attempt(() => { 'use strict'; info.version = '9.9.9'; }),
};
const after = {
  clipboardKept: window.__TOLVAN_SUPPORT_CLIPBOARD__ === held,
  readKept: String(held.read).includes('clipboard_read'),
  native: JSON.stringify(window.__TOLVAN_SUPPORT_NATIVE__),
};
window.__TOLVAN_SUPPORT_NATIVE__ = {replaced: true};
after.nativeReplaced = JSON.stringify(window.__TOLVAN_SUPPORT_NATIVE__);
after.infoObject = JSON.stringify(info);
await frameReported('/session/frame');
return {globals: seen, tamper, after};
"""

GLOBALS = "return {globals: globalsSeen()};"

# kind, where, what the page sees: native information, clipboard object
PLACES = [
    ("console-8443", "https://console.tolvan.test:8443/session/globals", True, False),
    ("subdomain", "https://sub.tolvan.test/session/globals", True, False),
    ("apex", "https://tolvan.test/session/globals", False, False),
    ("elsewhere", f"{ELSEWHERE}/session/globals", False, False),
]


def check_globals(kind, seen, native, clipboard):
    expected_native = ("object", NATIVE_INFO, True) if native else ("undefined", None, False)
    assert (seen["nativeType"], seen["native"], seen["nativeFrozen"]) == expected_native, \
        (kind, seen)
    if clipboard:
        assert seen["clipboardType"] == "object", (kind, seen)
        assert seen["clipboard"] == {"frozen": True, "members": ["read", "version", "write"],
                                     "version": 1, "read": "function", "write": "function"}, \
            (kind, seen)
        assert seen["clipboardSlot"] == {"writable": False, "configurable": False,
                                         "enumerable": False}, (kind, seen)
    else:
        assert (seen["clipboardType"], seen["clipboardSlot"]) == ("undefined", None), (kind, seen)
    assert seen["pendingType"] == "undefined", (kind, seen)


def test(session):
    server = session.server
    serve_probe(server, f"{CONSOLE}/session/frame", "frame", GLOBALS)
    serve_chain(server, [Step(f"{CONSOLE}/session/globals", "console-session", TAMPER)] +
                [Step(url, kind, GLOBALS) for kind, url, _, _ in PLACES])
    session.launch()

    console = server.wait_for_report("console-session", REPORT_TIMEOUT)
    check_globals("console-session", console["globals"], native=True, clipboard=True)
    assert console["globals"]["invokeType"] == "function", console

    tamper = console["tamper"]
    # Sloppy code fails quietly, strict code with a TypeError; nothing changes either way.
    assert tamper["assign"] == {"threw": None, "value": None}, tamper
    assert tamper["remove"] == {"threw": None, "value": False}, tamper
    for attempt in ("assignStrict", "removeStrict", "redefine", "replaceRead", "addMember",
                    "changeNative"):
        assert tamper[attempt]["threw"] == "TypeError", (attempt, tamper)
    after = console["after"]
    assert after["clipboardKept"] and after["readKept"], after
    assert after["native"] == NATIVE_INFO, after
    assert json.loads(after["nativeReplaced"]) == {"replaced": True}, after
    assert after["infoObject"] == NATIVE_INFO, after

    frame = server.wait_for_report("frame", REPORT_TIMEOUT)
    assert frame["href"] == f"{CONSOLE}/session/frame", frame
    check_globals("frame", frame["globals"], native=False, clipboard=False)
    assert frame["globals"]["invokeType"] == "undefined", frame

    for kind, url, native, clipboard in PLACES:
        seen = server.wait_for_report(kind, REPORT_TIMEOUT)
        assert seen["href"] == url, (kind, seen)
        check_globals(kind, seen["globals"], native, clipboard)


e2e.run(test)
