"""The tolvansupport: scheme is registered for the user at start: a desktop entry that runs the
program with the URL, recorded as the scheme's default; opening such a URL reaches the running
instance. When the registration cannot be written, one line says so and the window comes up."""

import configparser
import os
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import program  # noqa: E402
import x11  # noqa: E402
from waiting import wait_until  # noqa: E402

MIME_TYPE = "x-scheme-handler/tolvansupport"
CALLBACK = "tolvansupport://auth/callback?code=x"
FAILURE_PREFIX = "Could not register Tolvan Support deep-link scheme: "


def desktop_entries():
    """(file name, [Desktop Entry] section) of the user's desktop entries."""
    folder = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    entries = []
    for name in sorted(os.listdir(folder)):
        if name.endswith(".desktop"):
            parser = configparser.ConfigParser(interpolation=None, strict=False)
            parser.optionxform = str
            parser.read(os.path.join(folder, name), encoding="utf-8")
            entries.append((name, parser["Desktop Entry"]))
    return entries


def default_handler(mime_type):
    path = os.path.join(os.environ["XDG_CONFIG_HOME"], "mimeapps.list")
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    value = parser.get("Default Applications", mime_type, fallback="")
    return value.split(";")[0] or None


def check_registration(program_path):
    handlers = [(name, entry) for name, entry in desktop_entries()
                if MIME_TYPE in entry.get("MimeType", "").split(";")]
    assert len(handlers) == 1, f"desktop entries for {MIME_TYPE}: {desktop_entries()}"
    name, entry = handlers[0]
    command = shlex.split(entry.get("Exec", ""))
    assert len(command) == 2 and command[1] == "%u", f"Exec={entry.get('Exec')}"
    assert os.path.realpath(command[0]) == os.path.realpath(program_path), f"Exec={entry.get('Exec')}"
    assert default_handler(MIME_TYPE) == name, f"default for {MIME_TYPE}: {default_handler(MIME_TYPE)}"


def check_callback_reaches_running_instance(session, first):
    # gio starts the handler and leaves it; as subreaper this test inherits it and sees its end.
    program.become_subreaper()
    opened = subprocess.run(["gio", "open", CALLBACK], capture_output=True, text=True, timeout=20)
    assert opened.returncode == 0, f"gio open: {opened.returncode} {opened.stderr}"
    handlers = wait_until(
        lambda: program.adopted_children_named(session.program_path, known={first.pid}), 10)
    assert len(handlers) == 1, f"processes started by gio open: {handlers}"
    code = program.exit_code_of(handlers[0], 10)
    assert code == 0, f"the process started for the URL ended with {code}"
    assert first.running()
    assert len(x11.windows_titled(e2e.TITLE)) == 1, x11.windows_titled(e2e.TITLE)


def check_unwritable_registration(session):
    applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
    shutil.rmtree(applications)
    with open(applications, "w") as f:  # a file where the folder should be: nothing goes in
        f.write("in the way\n")
    launched, _ = session.launch_and_wait_for_window()
    lines = [line for line in launched.stderr().splitlines() if line.startswith(FAILURE_PREFIX)]
    assert len(lines) == 1 and len(lines[0]) > len(FAILURE_PREFIX), \
        f"standard error: {launched.stderr()!r}"


def test(session):
    first, window = session.launch_and_wait_for_window()
    check_registration(session.program_path)
    check_callback_reaches_running_instance(session, first)

    x11.request_close(window)
    assert first.exit_code(10) == 0
    check_unwritable_registration(session)


e2e.run(test)
