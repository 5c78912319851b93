"""While an update check waits on a release service that never answers, the window stays
responsive: a console session page's clipboard write answers at once (xclip as the witness)."""

import update_support as u  # first: it puts the harness on the path
import subprocess

import pages  # noqa: E402
from e2e import CONSOLE_HOST  # noqa: E402

SESSION = pages.page("""
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
addEventListener('load', async () => {
  while ((await fetch('/__gate/write', {cache: 'no-store'})).status !== 200) await pause(200);
  const started = performance.now();
  let outcome;
  try {
    outcome = await window.__TOLVAN_SUPPORT_CLIPBOARD__.write({kind: 'text', text: 'responsive'});
  } catch (error) {
    outcome = 'rejected: ' + error;
  }
  report('written', {outcome: outcome === undefined ? null : outcome,
                     ms: performance.now() - started});
});
""", "Session")


def test(session):
    service = u.release_service(session)
    service.reply(u.MANIFEST_PATH, u.Reply(head_delay=120))
    session.server.route(CONSOLE_HOST, "/",
                         pages.page("location.replace('/session/responsive');", "Console"))
    session.server.route(CONSOLE_HOST, "/session/responsive", SESSION)
    u.start(session)

    service.wait_for_request(u.MANIFEST_PATH, 30)  # the timer's check, now waiting
    session.server.route(CONSOLE_HOST, "/__gate/write", "open", content_type="text/plain")
    written = session.server.wait_for_report("written", 10)
    assert service.replies_finished(u.MANIFEST_PATH) == 0, "the check is still waiting"
    assert written["outcome"] is None, written
    print(f"clipboard write answered in {written['ms']:.0f} ms while the check waited")
    assert written["ms"] < 5000, written
    text = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                          timeout=10).stdout.decode()
    assert text == "responsive", repr(text)


u.e2e.run(test)
