"""The console's navigation to the check-for-updates URL is cancelled (the page stays) and starts an
interactive check; while its notice is open the same navigation starts nothing; with a query the
URL loads as an ordinary page."""

import update_support as u  # first: it puts the harness on the path
import pages  # noqa: E402
from e2e import CONSOLE_HOST, CONSOLE_ORIGIN  # noqa: E402

CHECK_PATH = "/__native/check-for-updates"

# Each step waits for the test to open its gate (a path that answers 404 until then).
CONSOLE = pages.page("""
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
async function gate(name) {
  while ((await fetch('/__gate/' + name, {cache: 'no-store'})).status !== 200) await pause(200);
}
addEventListener('load', async () => {
  const check = window.__TOLVAN_SUPPORT_NATIVE__.checkUrl;
  await report('ready', {check});
  await gate('first');
  location.href = check;
  await pause(2000);
  await report('stayed', {href: location.href});
  await gate('second');
  location.href = check;
  await pause(2000);
  await report('stayed', {href: location.href});
  await gate('query');
  location.href = check + '?from=console';
});
""", "Console")


def open_gate(session, name):
    session.server.route(CONSOLE_HOST, f"/__gate/{name}", "open", content_type="text/plain")


def test(session):
    service = u.release_service(session)
    u.publish_current(service)
    session.server.route(CONSOLE_HOST, "/", CONSOLE)
    session.server.route(CONSOLE_HOST, CHECK_PATH, pages.loaded_page("check-page"))
    _, _, app = u.start(session)

    ready = session.server.wait_for_report("ready", 30)
    assert ready["check"] == CONSOLE_ORIGIN + CHECK_PATH, ready
    service.wait_for_request(u.MANIFEST_PATH, 30)  # the timer's silent check
    assert u.stays(lambda: u.dialogs(app) == [], 1), u.titles(app)

    open_gate(session, "first")
    notice = u.wait_for_dialog(app, u.TITLES["up_to_date"])
    assert notice.text() == u.UP_TO_DATE_TEXT, repr(notice.text())
    stayed = session.server.wait_for_report("stayed", 20)
    assert stayed["href"] == CONSOLE_ORIGIN + "/", stayed
    assert u.manifest_requests(service) == 2

    open_gate(session, "second")
    stayed = session.server.wait_for_report("stayed", 20)
    assert stayed["href"] == CONSOLE_ORIGIN + "/", stayed
    assert u.manifest_requests(service) == 2 and len(u.dialogs(app)) == 1, u.titles(app)

    open_gate(session, "query")
    loaded = session.server.wait_for_report("check-page", 20)
    assert loaded["href"] == CONSOLE_ORIGIN + CHECK_PATH + "?from=console", loaded
    assert [r.path for r in session.server.requests(CONSOLE_HOST, CHECK_PATH)] == \
        [CHECK_PATH + "?from=console"], "only the URL with a query reaches the console"
    assert u.manifest_requests(service) == 2
    notice.press("OK")


u.e2e.run(test)
