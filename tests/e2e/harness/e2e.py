"""What every end-to-end test script shares: the program under test, the test server playing the
console, and a report of everything seen when a test fails.

A test script defines test(session) and ends with e2e.run(test); it is started as
    sandbox /usr/bin/python3 SCRIPT PROGRAM
"""

import os
import sys
import time
import traceback

import pages
import program
import screen
import x11
from server import TestServer

TITLE = "Tolvan Support Technician"
CONSOLE_HOST = "console.tolvan.test"
CONSOLE_ORIGIN = f"https://{CONSOLE_HOST}"
WINDOW_TIMEOUT = 30  # seconds from launch to a mapped window, generous for a loaded 2-core machine


class Session:
    def __init__(self, program_path):
        self.program_path = program_path
        self.server = TestServer(ports=(443, 8443))
        self.server.route(CONSOLE_HOST, "/", pages.loaded_page("console", "Test console"))
        self.launched = []

    def launch(self, *args, **options):
        """Starts the program with args; see launch_command for the options."""
        return self.launch_command([self.program_path, *args], **options)

    def launch_command(self, argv, env=None, **popen):
        """Starts argv; env entries are added to the sandbox's environment; the process is
        stopped when the test ends."""
        launched = program.Program(argv, dict(os.environ, **(env or {})), **popen)
        self.launched.append(launched)
        return launched

    def launch_and_wait_for_window(self, *args, **kwargs):
        launched = self.launch(*args, **kwargs)
        return launched, x11.wait_for_window(TITLE, WINDOW_TIMEOUT, launched.running)

    def screenshot_path(self, name):
        folder = os.environ.get("E2E_ARTIFACTS_DIR", "/tmp/tolvan-e2e-artifacts")
        return os.path.join(folder, f"{time.strftime('%H%M%S')}-{name}.png")

    def describe(self):
        """Everything that helps to understand a failure, on standard error."""
        out = sys.stderr
        for launched in self.launched:
            state = "running" if launched.running() else f"exit code {launched.process.returncode}"
            print(f"--- {' '.join(launched.argv)} ({state}), standard error:", file=out)
            print(launched.stderr().rstrip() or "(nothing)", file=out)
        print("--- requests:", *self.server._seen_requests(), sep="\n  ", file=out)
        print("--- reports:", *self.server.reports(), sep="\n  ", file=out)
        try:
            print("--- windows:", [(hex(w), x11.title(w), x11.wm_state(w))
                                   for w in x11.managed_windows()], file=out)
            whole = x11.Geometry(0, 0, 1920, 1080)
            path = self.screenshot_path("failure")
            screen.save(screen.capture(whole), path)
            print(f"--- screenshot: {path}", file=out)
        except Exception as error:  # the display itself may be what failed
            print(f"--- no screenshot: {error}", file=out)

    def close(self):
        for launched in self.launched:
            launched.stop()
        self.server.stop()


def in_session(program, body):
    """Runs body(session) in a session of the program; False, with the error and what the session
    saw printed, when it raised."""
    session = Session(os.path.abspath(program))
    session.server.start()
    try:
        body(session)
    except Exception:
        traceback.print_exc()
        session.describe()
        return False
    finally:
        session.close()
    return True


def run(test):
    """Runs test(session) against the program named by the first argument; exits 0 on success."""
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} PROGRAM")
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    if not in_session(sys.argv[1], test):
        print(f"FAIL {name}")
        sys.exit(1)
    print(f"PASS {name}")
