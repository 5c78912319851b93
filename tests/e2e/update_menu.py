"""Update checks from the menu: the timer's first check comes about 3 s after start and, finding
the installed version, shows nothing; "Check for Updates…" shows the up-to-date notice, and while
it is open no click checks again; OK and the close box both end the flow, so the next click checks
again."""

import time

import update_support as u


def test(session):
    service = u.release_service(session)
    u.publish_current(service)
    launched_at = time.monotonic()
    _, _, app = u.start(session)

    _, after = u.wait_for_timer_check(service, launched_at)
    assert after >= u.TIMER_FIRST_ATTEMPT, f"the timer's first check came {after:.2f} s after launch"
    print(f"timer's first check {after:.2f} s after launch")
    assert u.stays(lambda: u.dialogs(app) == [], 2), u.titles(app)

    u.press_check_for_updates(app)
    notice = u.wait_for_dialog(app, u.TITLES["up_to_date"])
    assert notice.text() == u.UP_TO_DATE_TEXT, repr(notice.text())
    assert notice.buttons() == ["OK"], notice.buttons()
    assert u.manifest_requests(service) == 2

    for _ in range(2):
        u.press_check_for_updates(app)
    assert u.stays(lambda: u.manifest_requests(service) == 2 and len(u.dialogs(app)) == 1, 3), \
        (u.manifest_requests(service), u.titles(app))

    for close in (lambda d: d.press("OK"), u.Dialog.close_box):
        close(notice)
        u.wait_until_closed(app, notice.title)
        checks = u.manifest_requests(service)
        u.press_check_for_updates(app)
        notice = u.wait_for_dialog(app, u.TITLES["up_to_date"])
        assert u.manifest_requests(service) == checks + 1
    notice.press("OK")


u.e2e.run(test)
