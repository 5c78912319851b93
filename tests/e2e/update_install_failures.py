"""Installer failures reach the installation notice with their exact text, the downloaded file is
deleted all the same, and each notice ends the flow at once: the next check shows its prompt while
the earlier notices are still open."""

import update_support as u  # first: it puts the harness on the path
import glob
import os


DEB = b"!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n"

CASES = [
    (b"#!/bin/sh\nexit 2\n", "Windows installer exited with code 2"),
    (b"#!/bin/sh\nkill -KILL $$\n", "Windows installer was ended by signal 9 (Killed)"),
    (DEB, "Failed to execute Windows installer: Exec format error (os error 8)"),
]


def test(session):
    temporary = os.path.join(os.environ["E2E_SANDBOX_DIR"], "tmp")
    os.makedirs(temporary)
    service = u.release_service(session)
    u.publish_newer(service, CASES[0][0])
    _, _, app = u.start(session, env={"TMPDIR": temporary})

    for index, (installer, error) in enumerate(CASES):
        if index > 0:
            u.publish_newer(service, installer)
            u.press_check_for_updates(app)
        prompt = u.wait_for_dialog(app, u.TITLES["available"])
        prompt.press("Install Update")
        notice = u.wait_for_dialog(app, u.TITLES["install_failed"], count=index + 1)
        texts = sorted(d.text() for d in u.dialogs(app) if d.title == notice.title)
        assert u.install_failed_text(error) in texts, texts
        assert notice.buttons() == ["OK"], notice.buttons()
        files = glob.glob(os.path.join(temporary, "tolvansupport-update-*"))
        assert files == [], files
    assert len(u.dialogs(app)) == len(CASES), u.titles(app)


u.e2e.run(test)
