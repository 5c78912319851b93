"""Pages for the bridge tests. Each page runs a probe, reports what it found, and moves the window
on to the next page of a chain, so one launch of the program visits many pages in order.

A probe is the body of an async JavaScript function that returns an object; the page reports
that object (with its own href) under the step's kind. Probes may use the helpers of PROBE_HELPERS.
"""

import json
from dataclasses import dataclass
from urllib.parse import urlsplit

import e2e
import pages


def not_allowed(command):
    return f"command {command} not allowed for this page"


CONSOLE = e2e.CONSOLE_ORIGIN
ELSEWHERE = "https://elsewhere.test"

PROBE_HELPERS = r"""
// The settled state of a promise (or of a value), as plain data.
const outcome = (promise) => Promise.resolve().then(() => promise).then(
  (value) => ({state: 'resolved', value: value === undefined ? null : value}),
  (error) => ({state: 'rejected', error: String(error)}));

// Runs action; its value, or the name of what it threw.
const attempt = (action) => {
  try { const value = action(); return {threw: null, value: value === undefined ? null : value}; }
  catch (error) { return {threw: error.name, value: null}; }
};

// What this document's window holds of the shell's and the bridge's globals.
const globalsSeen = () => {
  const native = window.__TOLVAN_SUPPORT_NATIVE__;
  const clipboard = window.__TOLVAN_SUPPORT_CLIPBOARD__;
  const slot = Object.getOwnPropertyDescriptor(window, '__TOLVAN_SUPPORT_CLIPBOARD__');
  return {
    nativeType: typeof native,
    native: native === undefined ? null : JSON.stringify(native),
    nativeFrozen: typeof native === 'object' && native !== null && Object.isFrozen(native),
    clipboardType: typeof clipboard,
    clipboard: typeof clipboard !== 'object' || clipboard === null ? null : {
      frozen: Object.isFrozen(clipboard),
      members: Object.getOwnPropertyNames(clipboard).sort(),
      version: clipboard.version,
      read: typeof clipboard.read,
      write: typeof clipboard.write,
    },
    clipboardSlot: slot === undefined ? null : {
      writable: slot.writable, configurable: slot.configurable, enumerable: slot.enumerable,
    },
    pendingType: typeof window.__TOLVAN_SUPPORT_PENDING_AUTH__,
    invokeType: typeof (window.__FW__ && window.__FW__.invoke),
  };
};

// Calls the page command through the framework's invoke function, if this window has one.
const invoke = (command, args) =>
  window.__FW__ ? outcome(window.__FW__.invoke(command, args))
                : Promise.resolve({state: 'no invoke'});

// Adds an iframe showing src and waits until the frame's page has sent its report.
const frameReported = (src) => new Promise((resolve) => {
  addEventListener('message', function done(event) {
    if (event.data !== 'reported') return;
    removeEventListener('message', done);
    resolve();
  });
  const frame = document.createElement('iframe');
  frame.src = src;
  document.body.appendChild(frame);
});

// Resolves after ms milliseconds: how long a page waits for what must never come, or at most.
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
"""


@dataclass
class Step:
    url: str    # where the page is served (the fragment, if any, is kept for the navigation)
    kind: str   # the report's kind
    probe: str  # body of an async function returning the object to report


# An embedded page has no server behind it: it reports to the console's server, which takes the
# post from another origin but gives it no readable answer (hence no-cors).
LOCAL_REPORT_SCRIPT = f"""
function report(kind, data) {{
  return fetch('{CONSOLE}/__report', {{
    method: 'POST', mode: 'no-cors', keepalive: true,
    body: JSON.stringify(Object.assign({{kind: kind}}, data || {{}})),
  }});
}}
"""


def probe_page(kind, probe, next_url=None, report_script=pages.REPORT_SCRIPT):
    """A page that runs probe, reports its result with its href under kind, tells its parent frame
    (if any) that it has reported, then goes to next_url."""
    go_on = f"location.href = {json.dumps(next_url)};" if next_url else ""
    script = f"""{report_script}
{PROBE_HELPERS}
(async () => {{
  let seen;
  try {{ seen = await (async () => {{ {probe} }})(); }}
  catch (error) {{ seen = {{exception: String(error)}}; }}
  await report({json.dumps(kind)}, Object.assign({{href: location.href}}, seen));
  if (window.parent !== window) window.parent.postMessage('reported', '*');
  {go_on}
}})();
"""
    return (f"<!doctype html><html><head><meta charset=\"utf-8\"><title>Probe</title></head>"
            f"<body><script>{script}</script></body></html>")


def _where(url):
    parts = urlsplit(url)
    return parts.hostname, parts.port or 443, parts.path or "/"


def serve(server, url, body):
    host, port, path = _where(url)
    server.route(host, path, body, port=port)


def serve_probe(server, url, kind, probe):
    """A page (typically a frame) at url that reports and goes nowhere."""
    serve(server, url, probe_page(kind, probe))


def serve_chain(server, steps):
    """Serves the steps as a chain the window walks through in order. The console's first page
    (where the program's launch page leads) is the first step, or a page that leads to it."""
    for step, following in zip(steps, steps[1:] + [None]):
        serve(server, step.url,
              probe_page(step.kind, step.probe, following and following.url))
    if _where(steps[0].url) != _where(CONSOLE + "/"):
        first = pages.page(f"location.replace({json.dumps(steps[0].url)});")
        server.route(e2e.CONSOLE_HOST, "/", first, port=443)
