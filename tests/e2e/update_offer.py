"""A newer release: the timer's silent check offers it with the exact prompt; "Later" and the
close box decline and end the flow, so the menu offers the same release again."""

import update_support as u


def test(session):
    service = u.release_service(session)
    u.publish_newer(service)
    _, _, app = u.start(session)

    prompt = u.wait_for_dialog(app, u.TITLES["available"])
    assert prompt.text() == u.available_text(u.NEWER), repr(prompt.text())
    assert prompt.buttons() == ["Install Update", "Later"], prompt.buttons()
    assert u.manifest_requests(service) == 1

    for decline in (lambda d: d.press("Later"), u.Dialog.close_box):
        decline(prompt)
        u.wait_until_closed(app, prompt.title)
        u.press_check_for_updates(app)
        prompt = u.wait_for_dialog(app, u.TITLES["available"])
        assert prompt.text() == u.available_text(u.NEWER), repr(prompt.text())
    assert u.manifest_requests(service) == 3
    assert not [r for r in service.requests() if "/releases/" in r.path], "nothing downloaded"
    prompt.press("Later")


u.e2e.run(test)
