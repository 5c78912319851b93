"""What the release tests share: the release probe (one update check or one installer download,
as the update flow runs them) and a runner for a script's table of cases.

Not a test itself.
"""

import os
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))

PROBE_TIMEOUT = 400  # seconds; the probe's own deadlines end it long before


class Outcome:
    def __init__(self, line, seconds):
        self.line = line  # "update ...", "up to date", "file PATH" or "error MESSAGE"
        self.seconds = seconds

    def __repr__(self):
        return f"{self.line!r} after {self.seconds:.1f} s"


def probe(*args, env=None):
    """Runs the probe with env added to the environment (a None value removes the variable)."""
    environment = dict(os.environ, **(env or {}))
    environment = {name: value for name, value in environment.items() if value is not None}
    started = time.monotonic()
    done = subprocess.run([sys.argv[1], *args], env=environment,
                          capture_output=True, text=True, timeout=PROBE_TIMEOUT)
    assert done.returncode == 0, (done.returncode, done.stderr)
    return Outcome(done.stdout.rstrip("\n"), time.monotonic() - started)


def check(env=None):
    return probe("check", env=env)


def download(url, sha256, format="", env=None):
    return probe("download", url, sha256, format, env=env)


def run(cases):
    """Runs each case (a function) in order; prints PASS or the failures; exits 1 on a failure."""
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} RELEASE_PROBE")
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    failed = []
    for case in cases:
        try:
            case()
            print(f"ok {case.__name__}")
        except Exception:
            traceback.print_exc()
            print(f"FAILED {case.__name__}")
            failed.append(case.__name__)
    if failed:
        print(f"FAIL {name}: {', '.join(failed)}")
        sys.exit(1)
    print(f"PASS {name}")
