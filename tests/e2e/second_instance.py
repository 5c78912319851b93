"""One instance per user: of twenty launches at the same moment one stays and the others hand over
and exit 0; a later launch brings the minimized window back and focuses it, and shows no window of
its own."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import program  # noqa: E402
import x11  # noqa: E402
from waiting import wait_until  # noqa: E402

LAUNCHES = 20


def launch_together(session, count):
    """Starts count processes of the program at the same moment: each begins as a shell that waits
    for one line of a shared pipe and then becomes the program (same pid); the lines are written
    all at once."""
    barrier, release = os.pipe()
    wait_then_exec = ["/bin/sh", "-c", 'read -r _; exec "$0" </dev/null', session.program_path]
    launched = [session.launch_command(wait_then_exec, stdin=barrier) for _ in range(count)]
    os.close(barrier)
    os.write(release, b"\n" * count)
    os.close(release)
    return launched


def test(session):
    racers = launch_together(session, LAUNCHES)
    window = x11.wait_for_window(e2e.TITLE, e2e.WINDOW_TIMEOUT)
    wait_until(lambda: sum(r.running() for r in racers) <= 1, 60)

    running = [r for r in racers if r.running()]
    codes = [r.process.returncode for r in racers if not r.running()]
    assert len(running) == 1, f"{len(running)} of {LAUNCHES} launches still run"
    assert codes == [0] * (LAUNCHES - 1), f"exit codes of the later launches: {codes}"
    first = running[0]
    assert program.processes_named(session.program_path) == [first.pid], \
        program.processes_named(session.program_path)
    assert x11.windows_titled(e2e.TITLE) == [window], x11.windows_titled(e2e.TITLE)
    assert x11.pid_of(window) == first.pid, (x11.pid_of(window), first.pid)

    x11.minimize(window)
    assert wait_until(lambda: x11.wm_state(window) == "Iconic", 15), x11.wm_state(window)

    second = session.launch()
    # A later launch hands over and ends; the bound only keeps a launch that stays from hanging
    # the test.
    code = second.exit_code(30)
    assert code == 0, f"exit code {code}"
    assert wait_until(lambda: x11.wm_state(window) == "Normal", 15), x11.wm_state(window)
    assert "_NET_WM_STATE_HIDDEN" not in x11.net_wm_state(window), x11.net_wm_state(window)
    assert wait_until(lambda: x11.active_window() == window, 15), \
        f"active window {x11.active_window()}, ours {window}"
    assert x11.windows_titled(e2e.TITLE) == [window], x11.windows_titled(e2e.TITLE)
    assert first.running()


e2e.run(test)
