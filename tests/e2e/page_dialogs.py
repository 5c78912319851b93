"""alert and confirm on a console page and in its frames (same origin and another origin) return
at once, confirm with false, and nothing is shown: the page's next script runs and the window
shows the page alone, with no dialog over it and no other window."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import pages  # noqa: E402
import screen  # noqa: E402
import x11  # noqa: E402

ELSEWHERE_HOST = "elsewhere.test"
REPORT_TIMEOUT = 60  # seconds; the first page waits for the program's start on a loaded machine
PAGE_COLOUR = (20, 120, 200)

# What a document's alert and confirm give back; runs where it is put.
ASK = """
const asked = () => {
  const alerted = alert('Is anyone there?');
  const confirmed = confirm('Shall we go on?');
  return {alerted: alerted === undefined ? 'undefined' : String(alerted),
          confirmed: confirmed, confirmedType: typeof confirmed,
          engines: [alert, confirm].every((ask) => String(ask).includes('[native code]'))};
};
"""

FRAME = pages.page(ASK + "parent.postMessage({frame: location.origin, seen: asked()}, '*');")

CONSOLE = pages.page(ASK + """
const framesAnswered = (sources) => new Promise((resolve) => {
  const seen = {};
  addEventListener('message', (event) => {
    seen[event.data.frame] = event.data.seen;
    if (Object.keys(seen).length === sources.length) resolve(seen);
  });
  for (const src of sources) {
    const frame = document.createElement('iframe');
    frame.src = src;
    document.body.appendChild(frame);
  }
});
addEventListener('load', async () => {
  const top = asked();
  await report('top', top);
  const frames = await framesAnswered(['/frame', 'https://%s/frame']);
  await report('frames', {frames});
  // Asked once more while the test looks at the screen.
  asked();
  await report('asked-again', {});
});
""" % ELSEWHERE_HOST, body='<style>html, body { margin: 0; height: 100%%; background: rgb%s; }'
                          ' iframe { width: 1px; height: 1px; border: 0; }</style>'
                          % (PAGE_COLOUR,))

ANSWER = {"alerted": "undefined", "confirmed": False, "confirmedType": "boolean"}
# The top frame's alert and confirm are the dialog facility's; a frame keeps the engine's, which the
# web view answers itself.
TOP_ANSWER = dict(ANSWER, engines=False)
FRAME_ANSWER = dict(ANSWER, engines=True)


def test(session):
    session.server.route(e2e.CONSOLE_HOST, "/", CONSOLE)
    session.server.route(e2e.CONSOLE_HOST, "/frame", FRAME)
    session.server.route(ELSEWHERE_HOST, "/frame", FRAME)
    launched, window = session.launch_and_wait_for_window()

    top = session.server.wait_for_report("top", REPORT_TIMEOUT)
    assert {k: top[k] for k in TOP_ANSWER} == TOP_ANSWER, top
    frames = session.server.wait_for_report("frames", REPORT_TIMEOUT)["frames"]
    assert frames == {origin: FRAME_ANSWER
                      for origin in (e2e.CONSOLE_ORIGIN, f"https://{ELSEWHERE_HOST}")}, frames
    session.server.wait_for_report("asked-again", REPORT_TIMEOUT)

    # The middle of the web view, where the engine would put its dialog, shows the page alone.
    whole = x11.geometry(window)
    shot = screen.capture(whole)
    screen.save(shot, session.screenshot_path("after-dialogs"))
    middle = [shot.pixel(x, y)
              for y in range(whole.height // 4, whole.height * 3 // 4, 4)
              for x in range(whole.width // 4, whole.width * 3 // 4, 4)]
    others = [p for p in middle if max(abs(a - b) for a, b in zip(p, PAGE_COLOUR)) > 8]
    assert not others, f"{len(others)} of {len(middle)} pixels are not the page's: {others[:5]}"
    assert [w for w in x11.managed_windows() if x11.pid_of(w) == launched.pid] == [window], \
        [(hex(w), x11.title(w)) for w in x11.managed_windows()]
    assert launched.running()


e2e.run(test)
