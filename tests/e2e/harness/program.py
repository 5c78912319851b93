"""Starting the program under test and watching its processes."""

import ctypes
import os
import subprocess
import tempfile
import time


class Program:
    """One process of the program; its standard output and error go to files for later reading."""

    def __init__(self, argv, env=None, stdin=subprocess.DEVNULL):
        self.argv = list(argv)
        scratch = os.environ.get("E2E_SANDBOX_DIR") or tempfile.gettempdir()
        self._stdout = tempfile.NamedTemporaryFile(dir=scratch, prefix="stdout-", delete=False)
        self._stderr = tempfile.NamedTemporaryFile(dir=scratch, prefix="stderr-", delete=False)
        self.process = subprocess.Popen(self.argv, env=env, stdin=stdin, stdout=self._stdout,
                                        stderr=self._stderr)
        self.pid = self.process.pid

    def exit_code(self, timeout):
        """Waits for the process to end; raises TimeoutError if it still runs after timeout s."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{self.argv} still running after {timeout} s") from None

    def running(self):
        return self.process.poll() is None

    def stderr(self):
        with open(self._stderr.name, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()


def _process_table():
    """(pid, name, state, parent pid) of every process of this sandbox, zombies included."""
    table = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        state, parent = stat[stat.rindex(")") + 2:].split()[:2]
        table.append((int(entry), name, state, int(parent)))
    return table


def _comm(path):
    return os.path.basename(path)[:15]  # the kernel keeps 15 bytes of the name


def processes_named(path):
    """Pids of the live processes of this sandbox whose executable name is path's."""
    return [pid for pid, name, state, _ in _process_table() if name == _comm(path) and state != "Z"]


def adopted_children_named(path, known=()):
    """Pids of this process's children named like path, started by others and adopted (see
    become_subreaper), ended ones included; pids in known are left out."""
    me = os.getpid()
    return [pid for pid, name, _, parent in _process_table()
            if parent == me and name == _comm(path) and pid not in known]


def become_subreaper():
    """Makes orphaned descendants (a program started by another program, say by gio) children of
    this process, so that their exit codes can be read with exit_code_of()."""
    pr_set_child_subreaper = 36
    if ctypes.CDLL(None, use_errno=True).prctl(pr_set_child_subreaper, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def exit_code_of(pid, timeout):
    """Exit code of a child that was not started through Program (an adopted one)."""
    deadline = time.monotonic() + timeout
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        if time.monotonic() > deadline:
            raise TimeoutError(f"process {pid} still running after {timeout} s")
        time.sleep(0.02)



def status_kib(pid, field):
    """A figure of /proc/PID/status in KiB, such as "VmRSS" or "VmHWM"."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise KeyError(field)


def reset_peak_memory(pid):
    """Makes the peak resident set size (VmHWM) of the process start again from the current one."""
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")
