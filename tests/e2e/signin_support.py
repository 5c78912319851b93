"""What the sign-in tests share: a fake system browser registered in the sandbox's XDG folders,
pages that report what the sign-in hands them, and deep links opened the way a browser's
hand-off does (gio open)."""

import configparser
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import pages  # noqa: E402
import program  # noqa: E402
from waiting import wait_until  # noqa: E402

START_PATH = "/api/auth/supabase/native-start"
SCHEME = "tolvansupport"
HTTPS_HANDLER = "x-scheme-handler/https"

# Reports every sign-in event with what the page then holds; state() is what a report carries.
SIGN_IN_STATE_SCRIPT = """
let authEvents = 0;
function state() {
  return {
    href: location.href,
    hasPending: '__TOLVAN_SUPPORT_PENDING_AUTH__' in window,
    pending: window.__TOLVAN_SUPPORT_PENDING_AUTH__,
    coldMark: sessionStorage.getItem('ts_cold_auth'),
    authEvents: authEvents,
    visibility: document.visibilityState,
  };
}
addEventListener('tolvansupport:native-auth', () => {
  authEvents += 1;
  report('auth-event', state());
});
"""


def sign_in_page(script="", title="Test console"):
    """A page with SIGN_IN_STATE_SCRIPT, then script."""
    return pages.page(SIGN_IN_STATE_SCRIPT + script, title)


def start_url(host, query):
    return f"https://{host}{START_PATH}?{query}"


def _mimeapps():
    path = os.path.join(os.environ["XDG_CONFIG_HOME"], "mimeapps.list")
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return path, parser


def _write_mimeapps(section, entries):
    path, parser = _mimeapps()
    if not parser.has_section(section):
        parser.add_section(section)
    for mime_type, desktop_ids in entries.items():
        parser.set(section, mime_type, ";".join(desktop_ids) + ";")
    with open(path, "w", encoding="utf-8") as f:
        parser.write(f, space_around_delimiters=False)


class FakeBrowser:
    """The user's default handler for https URLs: a desktop entry whose program appends its
    arguments to a record file. Install it before the program starts."""

    DESKTOP_ID = "e2e-fake-browser.desktop"

    def __init__(self):
        scratch = os.environ["E2E_SANDBOX_DIR"]
        self.record = os.path.join(scratch, "browser-launches")
        executable = os.path.join(scratch, "fake-browser")
        with open(executable, "w") as f:
            # One record per start: the argument count, then each argument, all NUL-terminated.
            f.write(f"#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >>'{self.record}'\n")
        os.chmod(executable, 0o755)
        applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, self.DESKTOP_ID), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Fake browser\n"
                    f"Exec={executable} %u\nMimeType={HTTPS_HANDLER};\nNoDisplay=true\n")
        _write_mimeapps("Default Applications", {HTTPS_HANDLER: [self.DESKTOP_ID]})

    def launches(self):
        """The argument lists of the starts so far, oldest first."""
        try:
            with open(self.record, "rb") as f:
                fields = f.read().decode().split("\0")[:-1]
        except FileNotFoundError:
            return []
        launches = []
        while fields:
            count = int(fields[0])
            if len(fields) < 1 + count:
                break  # a record still being written
            launches.append(fields[1:1 + count])
            fields = fields[1 + count:]
        return launches

    def wait_for_launches(self, count, timeout):
        if not wait_until(lambda: len(self.launches()) >= count, timeout):
            raise TimeoutError(f"the browser was started {len(self.launches())} times within "
                               f"{timeout} s, not {count}: {self.launches()}")
        return self.launches()


def remove_https_handlers():
    """Leaves the user with no handler for https URLs, whatever the system has installed."""
    from gi.repository import Gio
    installed = [info.get_id() for info in Gio.AppInfo.get_all_for_type(HTTPS_HANDLER)]
    if installed:
        _write_mimeapps("Removed Associations", {HTTPS_HANDLER: installed})
    assert Gio.AppInfo.get_default_for_uri_scheme("https") is None, installed


def open_deep_link(session, url, running):
    """Opens url as the system does when a browser hands it over (gio open), which starts a second
    process of the program; returns that process's exit code. running is the instance already
    running."""
    program.become_subreaper()  # gio leaves the process it starts; it comes to this one
    before = set(program.adopted_children_named(session.program_path)) | {running.pid}
    opened = subprocess.run(["gio", "open", url], capture_output=True, text=True, timeout=30)
    assert opened.returncode == 0, f"gio open {url!r}: {opened.returncode} {opened.stderr}"
    started = wait_until(
        lambda: program.adopted_children_named(session.program_path, known=before), 20)
    assert len(started) == 1, f"processes started by gio open: {started}"
    return program.exit_code_of(started[0], 30)


def expect_no_report(session, kind, timeout):
    """Fails if a report of this kind arrives within timeout s."""
    try:
        report = session.server.wait_for_report(kind, timeout)
    except TimeoutError:
        return
    raise AssertionError(f"unexpected report: {report}")
