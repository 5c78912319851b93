"""Only the top frame's navigations reach the navigation handler, and a page opens no window.
Frames showing the sign-in start (on the console host and on the service domain) and the
check-for-updates URL load as ordinary frames and start nothing; a real click on a link to the
sign-in start with target _blank, and Ctrl- and Shift-clicks on an ordinary link to it, open no
browser, no window and load nothing. Then the top frame's own navigation to the sign-in start
still reaches the user's browser, once."""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import pages  # noqa: E402
import signin_support as signin  # noqa: E402
import x11  # noqa: E402

REPORT_TIMEOUT = 60  # seconds; the first page waits for the program's start on a loaded machine
QUIET = 3  # seconds given to what must not happen
CHECK_PATH = "/__native/check-for-updates"
FRAME_STARTS = [
    signin.start_url(e2e.CONSOLE_HOST, "scheme=tolvansupport"),
    signin.start_url("tolvan.test", "frame=1&scheme=tolvansupport"),
]
TOP_START = signin.start_url(e2e.CONSOLE_HOST, "top=1&scheme=tolvansupport")
BLANK_START = signin.start_url(e2e.CONSOLE_HOST, "blank=1&scheme=tolvansupport")
PLAIN_START = signin.start_url(e2e.CONSOLE_HOST, "plain=1&scheme=tolvansupport")

FRAME_PAGE = pages.page("parent.postMessage(location.href, '*');")

# Shows the frames and two links the test clicks, then does what the test's word at /next says:
# report what happened, then navigate the top frame to the sign-in start.
CONSOLE = pages.page("""
const framesLoaded = (sources) => new Promise((resolve) => {
  const loaded = new Set();
  addEventListener('message', (event) => {
    loaded.add(event.data);
    if (loaded.size === sources.length) resolve([...loaded].sort());
  });
  for (const src of sources) {
    const frame = document.createElement('iframe');
    frame.src = src;
    document.body.appendChild(frame);
  }
});
const where = (id) => {
  const box = document.getElementById(id).getBoundingClientRect();
  return {x: box.left + box.width / 2, y: box.top + box.height / 2};
};
let clicks = 0;
addEventListener('click', () => { clicks += 1; });
const word = async (expected) => {
  while ((await (await fetch('/next', {cache: 'no-store'})).text()) !== expected)
    await new Promise((resolve) => setTimeout(resolve, 200));
};
addEventListener('load', async () => {
  const frames = await framesLoaded(%s);
  await report('frames', {frames, href: location.href, innerHeight,
                          links: {blank: where('blank'), ctrl: where('plain'),
                                  shift: where('plain')}});
  await word('report');
  await report('after-clicks', {href: location.href, clicks, historyLength: history.length});
  await word('top');
  location.href = %s;
});
""" % (json.dumps(FRAME_STARTS + [e2e.CONSOLE_ORIGIN + CHECK_PATH]), json.dumps(TOP_START)),
    body=f'<style>a {{ display: block; font-size: 40px; margin: 20px; }}'
         f' iframe {{ width: 50px; height: 50px; }}</style>'
         f'<a id="blank" href="{BLANK_START}" target="_blank">blank</a>'
         f'<a id="plain" href="{PLAIN_START}">plain</a>')


def click(x, y, modifier=None):
    # No --sync: it would wait for ever when the pointer is already there.
    argv = ["xdotool", "mousemove", str(x), str(y), "sleep", "0.3"]
    argv += ["keydown", modifier, "click", "1", "keyup", modifier] if modifier else ["click", "1"]
    subprocess.run(argv, check=True, timeout=10)


def test(session):
    browser = signin.FakeBrowser()
    server = session.server
    server.route(e2e.CONSOLE_HOST, "/", CONSOLE)
    for host in (e2e.CONSOLE_HOST, "tolvan.test"):
        server.route(host, signin.START_PATH, FRAME_PAGE)
    server.route(e2e.CONSOLE_HOST, CHECK_PATH, FRAME_PAGE)
    server.route(e2e.CONSOLE_HOST, "/next", "wait")
    launched, window = session.launch_and_wait_for_window()

    try:
        seen = server.wait_for_report("frames", REPORT_TIMEOUT)
    except TimeoutError as error:
        raise AssertionError(f"the frames did not all load; the browser was started with "
                             f"{browser.launches()}") from error
    assert seen["frames"] == sorted(FRAME_STARTS + [e2e.CONSOLE_ORIGIN + CHECK_PATH]), seen
    assert seen["href"] == f"{e2e.CONSOLE_ORIGIN}/", seen

    # The web view fills the window below the menu bar.
    whole = x11.geometry(window)
    view_top = whole.y + whole.height - seen["innerHeight"]
    for modifier, link in ((None, "blank"), ("ctrl", "ctrl"), ("shift", "shift")):
        at = seen["links"][link]
        click(whole.x + round(at["x"]), view_top + round(at["y"]), modifier)
    time.sleep(QUIET)

    server.route(e2e.CONSOLE_HOST, "/next", "report")
    after = server.wait_for_report("after-clicks", REPORT_TIMEOUT)
    assert after["clicks"] == 3, after  # every click reached the page
    assert (after["href"], after["historyLength"]) == (f"{e2e.CONSOLE_ORIGIN}/", 1), after
    assert browser.launches() == [], browser.launches()
    assert [w for w in x11.managed_windows() if x11.pid_of(w) == launched.pid] == [window], \
        [(hex(w), x11.title(w)) for w in x11.managed_windows()]
    started = [r.path for r in server.requests(path=signin.START_PATH)]
    assert sorted(started) == sorted(
        [signin.START_PATH + "?scheme=tolvansupport",
         signin.START_PATH + "?frame=1&scheme=tolvansupport"]), started  # the frames alone

    # The top frame's own navigation is the handler's: the browser gets it, the window stays.
    server.route(e2e.CONSOLE_HOST, "/next", "top")
    assert browser.wait_for_launches(1, REPORT_TIMEOUT) == [[TOP_START]], browser.launches()
    assert len(server.requests(path=signin.START_PATH)) == len(started), server._seen_requests()
    assert launched.running()


e2e.run(test)
