"""An accepted update is downloaded, its installer runs silently with "/S" and is deleted, and the
restart is offered with the exact prompt. "Later" keeps the program running and a later check
offers the same release. "Restart Now" ends the old process with exit code 0, and a new instance,
started from the file the installer put in place of the program (copied, then renamed over it),
comes up as the one running instance and owns the window."""

import update_support as u  # first: it puts the harness on the path
import glob
import os
import shutil
import signal

import program  # noqa: E402
import x11  # noqa: E402
from e2e import TITLE, WINDOW_TIMEOUT  # noqa: E402
from waiting import wait_until  # noqa: E402

# Records its arguments, then replaces the program's file by a new copy of it, as an installer does.
INSTALLER = b"""#!/bin/sh
printf '%s\\n' "$#" "$@" >> "$UPDATE_TEST_RECORD"
cp "$UPDATE_TEST_PROGRAM" "$UPDATE_TEST_PROGRAM.new" && mv "$UPDATE_TEST_PROGRAM.new" "$UPDATE_TEST_PROGRAM"
"""


def installer_files(folder):
    return glob.glob(os.path.join(folder, "tolvansupport-update-*"))


def test(session):
    program.become_subreaper()
    scratch = os.environ["E2E_SANDBOX_DIR"]
    temporary = os.path.join(scratch, "tmp")
    os.makedirs(temporary)
    installed = os.path.join(scratch, "app", "tolvan-support")
    os.makedirs(os.path.dirname(installed))
    shutil.copy2(session.program_path, installed)
    record = os.path.join(scratch, "installer-record")
    env = {"TMPDIR": temporary, "UPDATE_TEST_RECORD": record, "UPDATE_TEST_PROGRAM": installed}

    service = u.release_service(session)
    u.publish_newer(service, INSTALLER)
    old = session.launch_command([installed], env=env)
    x11.wait_for_window(TITLE, WINDOW_TIMEOUT, old.running)
    app = u.atspi.application(old.pid, 20)

    for round_ in ("later", "restart"):
        prompt = u.wait_for_dialog(app, u.TITLES["available"])
        assert prompt.text() == u.available_text(u.NEWER), repr(prompt.text())
        prompt.press("Install Update")
        restart = u.wait_for_dialog(app, u.TITLES["restart"])
        assert restart.text() == u.restart_text(u.NEWER), repr(restart.text())
        assert restart.buttons() == ["Restart Now", "Later"], restart.buttons()
        with open(record) as f:
            runs = f.read()
        assert runs == "1\n/S\n" * (1 if round_ == "later" else 2), repr(runs)
        assert installer_files(temporary) == [], installer_files(temporary)
        if round_ == "later":
            restart.press("Later")
            u.wait_until_closed(app, restart.title)
            assert old.running()
            u.press_check_for_updates(app)

    assert os.readlink(f"/proc/{old.pid}/exe") == installed + " (deleted)"
    restart.press("Restart Now")
    code = old.exit_code(10)
    assert code == 0, f"exit code {code}"

    # The display may hand the new window the old one's id: it is told apart by its process.
    def new_window():
        windows = [w for w in x11.windows_titled(TITLE) if x11.pid_of(w) != old.pid]
        return windows[0] if windows else None

    window = wait_until(new_window, WINDOW_TIMEOUT, interval=0.2)
    assert window, "no new window"
    pid = x11.pid_of(window)
    try:
        exe = os.readlink(f"/proc/{pid}/exe")
        assert exe == installed, f"the new instance runs {exe!r}"
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            assert f.read() == installed.encode() + b"\0", "started without arguments"

        # It is the running instance: a later launch hands over to it and exits 0.
        later = session.launch_command([installed], env=env)
        assert later.exit_code(20) == 0
        assert x11.windows_titled(TITLE) == [window], x11.windows_titled(TITLE)
        assert program.processes_named(installed) == [pid], program.processes_named(installed)
    finally:
        os.kill(pid, signal.SIGKILL)


u.e2e.run(test)
