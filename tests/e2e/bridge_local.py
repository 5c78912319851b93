"""An embedded page, shown by the bridge host with the program's initialisation script and access
policy: in window `main` it sees the native information only and the invoke function alone, may
listen to and emit framework events through it (and hears its own), reaches the rest of the
framework's core default set, and is refused the clipboard, the commands outside that set and
the deep-link, dialog and opener commands; the same page in a window of another label may call
nothing. It also times the round trip of an allowed call that does nothing (an event nobody
listens to), for the report.

Run against the bridge host (tests/e2e/bridge_host), not the program."""

import json
import math
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
from bridge_pages import LOCAL_REPORT_SCRIPT, not_allowed, probe_page  # noqa: E402
from build_version import VERSION  # noqa: E402

REPORT_TIMEOUT = 60  # seconds; the first page waits for the program's start on a loaded machine
LOCAL_PAGE = "app://Embedded/index.html"
WARM_UP, TIMED = 50, 1000

CALLS = """
const calls = {};
for (const [command, args] of [
    ['event.listen', {event: 'bridge-local'}], ['event.emit', {event: 'bridge-local'}],
    ['clipboard_read', {}], ['clipboard_write', {payload: {kind: 'text', text: 'local'}}],
    ['app.version', {}], ['app.exit', {}],
    ['deep-link.get_current', {}], ['dialog.message', {}], ['opener.open_url', {}]])
  calls[command] = await invoke(command, args);
"""

MAIN_WINDOW = CALLS + f"""
const heard = new Promise((resolve) => {{
  document.addEventListener('__fw_event', (delivered) => resolve(JSON.parse(delivered.detail)));
  window.__FW__.invoke('event.listen', {{event: 'bridge-heard'}}).then(
    () => window.__FW__.invoke('event.emit',
                               {{event: 'bridge-heard', payload: {{n: 1, text: 'f\u00fcr alle'}}}}));
}});
const event = await Promise.race([heard, pause(10000).then(() => null)]);

// Round trips of an allowed call that does nothing. The engine's clock moves in whole ticks
// (a millisecond here), so each call is timed from the start of a tick, and the part of its last
// tick that it left unused is read from a busy loop calibrated in whole ticks.
const emit = () => window.__FW__.invoke('event.emit', {{event: 'bridge-nobody', payload: null}});
const spinToTick = () => {{
  const from = performance.now();
  let spins = 0, now;
  while ((now = performance.now()) === from) spins++;
  return {{spins, now, step: now - from}};
}};
for (let i = 0; i < 300; i++) spinToTick();  // lets the loop's code settle
const ticks = Array.from({{length: 101}}, spinToTick);
const tick = Math.min(...ticks.map((t) => t.step));
const whole = ticks.filter((t) => t.step === tick).map((t) => t.spins).sort((a, b) => a - b);
const spinsPerTick = whole[whole.length >> 1];
for (let i = 0; i < {WARM_UP}; i++) await emit();
const backToBackStart = performance.now();
for (let i = 0; i < {TIMED}; i++) await emit();
const backToBack = (performance.now() - backToBackStart) / {TIMED};
const times = [];
for (let i = 0; i < {TIMED}; i++) {{
  const start = spinToTick().now;
  await emit();
  const end = performance.now();
  const unused = Math.min(1, spinToTick().spins / spinsPerTick);
  times.push(end - start + tick * (1 - unused));
}}
return {{globals: globalsSeen(), calls, event, times, tick, spinsPerTick, backToBack,
         api: Object.getOwnPropertyNames(window.__FW__)}};
"""

OTHER_WINDOW = CALLS + "return {calls};"

# command -> what the page in window `main` gets; refused for every other command
MAIN_GRANTS = {
    "event.listen": lambda answer: answer["state"] == "resolved",
    "event.emit": lambda answer: answer == {"state": "resolved", "value": None},
    # in the core default set, which this back end does not serve: past the access check
    "app.version": lambda answer: answer == {"state": "rejected",
                                             "error": "command app.version not found"},
}


def launch_with_page(session, label, kind, probe):
    path = os.path.join(os.environ["E2E_SANDBOX_DIR"], f"{kind}.html")
    with open(path, "w", encoding="utf-8") as page:
        page.write(probe_page(kind, probe, report_script=LOCAL_REPORT_SCRIPT))
    return session.launch(label, path)


def percentile(sorted_times, share):
    """Nearest-rank percentile."""
    return sorted_times[max(0, math.ceil(len(sorted_times) * share) - 1)]


def print_round_trip(seen):
    ordered = sorted(seen["times"])
    print(f"round trip of an allowed no-op call ({len(ordered)} sequential event.emit calls, "
          f"timed in the page): median {statistics.median(ordered):.3f} ms, "
          f"99th percentile {percentile(ordered, 0.99):.3f} ms, min {ordered[0]:.3f} ms, "
          f"max {ordered[-1]:.3f} ms, mean {statistics.fmean(ordered):.3f} ms; "
          f"mean of as many calls back to back {seen['backToBack']:.3f} ms "
          f"(clock tick {seen['tick']:.3f} ms, {seen['spinsPerTick']} spins per tick)")


def check_calls(calls, grants):
    for command, answer in calls.items():
        if command in grants:
            assert grants[command](answer), (command, answer)
        else:
            assert answer == {"state": "rejected", "error": not_allowed(command)}, (command, answer)


def test(session):
    launch_with_page(session, "main", "main-window", MAIN_WINDOW)
    launch_with_page(session, "other", "other-window", OTHER_WINDOW)

    main = session.server.wait_for_report("main-window", REPORT_TIMEOUT)
    assert main["href"] == LOCAL_PAGE, main
    globals_seen = main["globals"]
    assert globals_seen["nativeType"] == "object" and globals_seen["nativeFrozen"], globals_seen
    native = json.loads(globals_seen["native"])
    assert (native["authScheme"], native["version"]) == ("tolvansupport", VERSION), native
    assert native["checkUrl"].endswith("/__native/check-for-updates"), native
    assert globals_seen["clipboardType"] == globals_seen["pendingType"] == "undefined", \
        globals_seen
    assert main["api"] == ["invoke"], main["api"]
    check_calls(main["calls"], MAIN_GRANTS)
    assert main["event"] is not None, "the page did not hear the event it emitted"
    assert (main["event"]["event"], main["event"]["payload"]) == \
        ("bridge-heard", {"n": 1, "text": "f\u00fcr alle"}), main["event"]
    assert len(main["times"]) == TIMED, len(main["times"])
    print_round_trip(main)

    other = session.server.wait_for_report("other-window", REPORT_TIMEOUT)
    assert other["href"] == LOCAL_PAGE, other
    check_calls(other["calls"], {})


e2e.run(test)
