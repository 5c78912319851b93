"""A CLIPBOARD owner of the tests' own, run as a process of its own (as xclip is): it offers the
given targets with their bytes, answers TARGETS and TIMESTAMP, serves every target as often as it
is asked, in one property or, above the chunk size, as an ICCCM INCR transfer, and can be told to
misbehave per target: cut a transfer short (after N bytes a zero-length end, or no answer at all
from then on), stay silent, or trickle (each chunk T s after the requestor took the last one).
It gives the clipboard up and ends when another client takes it.

In a test:
    with ClipboardOwner([("image/png", served(png, trickle=0.3)), ("UTF8_STRING", b"text")],
                        chunk=4096) as owner:
        ...
        owner.events()  # what it did, with times

As a process: clipboard_owner.py SPEC.json (what ClipboardOwner writes); it prints "owned" once
it holds the clipboard.
"""

import json
import os
import subprocess
import sys
import tempfile
import time

import xselection as xs
from waiting import wait_until

DEFAULT_CHUNK = 64 * 1024
START_TIMEOUT = 20  # seconds for the owner to take the clipboard on a loaded machine


def served(data, cut_after=None, cut="end", trickle=0.0, silent=False):
    """How one target is served: its bytes, and how to misbehave with them. cut_after: only so
    many bytes are sent, then a zero-length end (cut "end") or nothing more (cut "stop");
    trickle: seconds before each chunk; silent: requests for it are never answered."""
    if cut not in ("end", "stop"):
        raise ValueError(f"cut is 'end' or 'stop', not {cut!r}")
    return {"data": data, "cut_after": cut_after, "cut": cut, "trickle": trickle,
            "silent": silent}


class ClipboardOwner:
    """The owner process holding CLIPBOARD with targets, a list of (target name, bytes or
    served(...)), until stop()."""

    def __init__(self, targets, chunk=DEFAULT_CHUNK):
        self.folder = tempfile.mkdtemp(prefix="owner-", dir=os.environ.get("E2E_SANDBOX_DIR"))
        self.log = os.path.join(self.folder, "events.jsonl")
        setup = {"chunk": chunk, "log": self.log, "targets": []}
        for number, (name, how) in enumerate(targets):
            how = dict(how) if isinstance(how, dict) else served(how)
            path = os.path.join(self.folder, f"target-{number}")
            with open(path, "wb") as f:
                f.write(how.pop("data"))
            setup["targets"].append(dict(how, name=name, file=path))
        setup_path = os.path.join(self.folder, "setup.json")
        with open(setup_path, "w") as f:
            json.dump(setup, f)
        self.process = subprocess.Popen([sys.executable, os.path.abspath(__file__), setup_path],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=open(os.path.join(self.folder, "stderr"), "wb"))
        if not wait_until(lambda: os.path.exists(self.log) or self.process.poll() is not None,
                          START_TIMEOUT):
            self.stop()
            raise TimeoutError(f"the clipboard owner did not start within {START_TIMEOUT} s")
        line = self.process.stdout.readline()
        if line.strip() != b"owned":
            self.stop()
            raise RuntimeError(f"the clipboard owner did not take the clipboard: {line!r}, "
                               f"{self.stderr()}")

    def events(self, kind=None):
        """What the owner did so far: dicts with "t" (time.time()), "event" and details; only
        those of kind when it is given."""
        with open(self.log) as f:
            seen = [json.loads(line) for line in f if line.endswith("\n")]
        return [e for e in seen if kind is None or e["event"] == kind]

    def stderr(self):
        with open(os.path.join(self.folder, "stderr"), errors="replace") as f:
            return f.read()

    def pause(self):
        self.process.send_signal(19)  # SIGSTOP: it stops answering

    def resume(self):
        self.process.send_signal(18)  # SIGCONT

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
            wait_until(lambda: xs.clipboard_owner() == 0, START_TIMEOUT)
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


# The owner process.

class _Transfer:
    """One answer in progress: the requestor's window and property, and how far it got."""

    def __init__(self, request, target, chunk):
        self.request = request  # until it is answered
        self.requestor, self.property = request.requestor, request.property
        self.target, self.chunk = target, chunk
        self.limit = len(target["data"])
        if target["cut_after"] is not None:
            self.limit = min(self.limit, target["cut_after"])
        self.sent = 0
        self.incr = len(target["data"]) > chunk
        self.due = time.monotonic() + target["trickle"]  # the next step, or None while waiting
        self.written = False  # our last write seen back (PropertyNewValue), so a delete is ours


class _Owner:
    def __init__(self, setup):
        self.connection = xs.Connection()
        self.x = self.connection.x
        self.display = self.connection.display
        self.chunk = setup["chunk"]
        self.log_file = open(setup["log"] + ".part", "w")
        self.targets = {}
        for target in setup["targets"]:
            with open(target["file"], "rb") as f:
                target["data"] = f.read()
            self.targets[self.connection.atom(target["name"])] = target
        self.transfers = {}  # (requestor, property) -> _Transfer
        self.clipboard = self.connection.atom("CLIPBOARD")
        self.incr = self.connection.atom("INCR")

    def log(self, event, **details):
        self.log_file.write(json.dumps(dict(t=time.time(), event=event, **details)) + "\n")
        self.log_file.flush()

    def take(self):
        self.since = self.connection.server_time()
        self.x.XSetSelectionOwner(self.display, self.clipboard, self.connection.window,
                                  self.since)
        if self.x.XGetSelectionOwner(self.display, self.clipboard) != self.connection.window:
            raise RuntimeError("the X server did not give us CLIPBOARD")
        os.rename(self.log_file.name, self.log_file.name[:-len(".part")])
        self.log("owned")

    def run(self):
        while True:
            due = [t.due for t in self.transfers.values() if t.due is not None]
            timeout = max(0.0, min(due) - time.monotonic()) if due else None
            event = self.connection.next_event(timeout)
            if event is not None:
                if event.type == xs.SELECTION_CLEAR and event.clear.selection == self.clipboard:
                    self.log("lost")
                    return
                if event.type == xs.SELECTION_REQUEST:
                    self.request(event.request)
                elif event.type == xs.PROPERTY_NOTIFY:
                    self.property_changed(event.property)
            now = time.monotonic()
            for transfer in [t for t in self.transfers.values()
                             if t.due is not None and t.due <= now]:
                self.step(transfer)

    def request(self, request):
        if request.property == xs.NONE:  # an obsolete requestor: the target names the property
            request.property = request.target
        name = self.connection.atom_name(request.target)
        self.log("request", target=name, requestor=request.requestor)
        key = (request.requestor, request.property)
        self.forget(self.transfers.get(key))  # a new request on the same property ends the old
        if request.target == self.connection.atom("TARGETS"):
            atoms = [self.connection.atom("TARGETS"), self.connection.atom("TIMESTAMP"),
                     *self.targets]
            self.change(request.requestor, request.property, self.connection.atom("ATOM"), 32,
                        (xs.ctypes.c_long * len(atoms))(*atoms), len(atoms))
            return self.notify(request, request.property)
        if request.target == self.connection.atom("TIMESTAMP"):
            self.change(request.requestor, request.property, self.connection.atom("INTEGER"), 32,
                        (xs.ctypes.c_long * 1)(self.since), 1)
            return self.notify(request, request.property)
        target = self.targets.get(request.target)
        if target is None:
            self.log("refused", target=name)
            return self.notify(request, xs.NONE)
        if target["silent"]:
            return self.log("ignored", target=name)
        transfer = _Transfer(request, target, self.chunk)
        self.transfers[key] = transfer
        if transfer.due <= time.monotonic():
            self.step(transfer)

    def step(self, transfer):
        """Sends what comes next: the answer, the INCR announcement, a chunk or the end."""
        target = transfer.target
        name = target["name"]
        transfer.due = None
        transfer.written = False
        cut_short = transfer.limit < len(target["data"])
        if not transfer.incr:
            if cut_short and target["cut"] == "stop":
                self.log("cut", target=name, sent=0)
                return self.forget(transfer)
            data = target["data"][:transfer.limit]
            self.change(transfer.requestor, transfer.property, self.connection.atom(name), 8,
                        data, len(data))
            self.notify(transfer.request, transfer.property)
            self.log("answered", target=name, bytes=len(data))
            return self.forget(transfer)
        if transfer.request is not None:  # the start: INCR with the whole size as its bound
            self.x.XSelectInput(self.display, transfer.requestor, xs.PROPERTY_CHANGE_MASK)
            self.change(transfer.requestor, transfer.property, self.incr, 32,
                        (xs.ctypes.c_long * 1)(len(target["data"])), 1)
            self.notify(transfer.request, transfer.property)
            transfer.request = None
            return self.log("incr", target=name, bytes=len(target["data"]))
        if transfer.sent < transfer.limit:
            piece = target["data"][transfer.sent:min(transfer.limit, transfer.sent + self.chunk)]
            self.change(transfer.requestor, transfer.property, self.connection.atom(name), 8,
                        piece, len(piece))
            transfer.sent += len(piece)
            return self.log("chunk", target=name, sent=transfer.sent)
        if cut_short and target["cut"] == "stop":
            self.log("cut", target=name, sent=transfer.sent)
            return self.forget(transfer)
        self.change(transfer.requestor, transfer.property, self.connection.atom(name), 8, b"", 0)
        self.log("cut" if cut_short else "done", target=name, sent=transfer.sent)
        self.forget(transfer)

    def property_changed(self, event):
        transfer = self.transfers.get((event.window, event.atom))
        if transfer is None or transfer.due is not None:
            return
        if event.state == xs.PROPERTY_NEW_VALUE:
            transfer.written = True
        elif event.state == xs.PROPERTY_DELETE and transfer.written:
            # The requestor took what we wrote last: the next step is due.
            transfer.due = time.monotonic() + transfer.target["trickle"]

    def forget(self, transfer):
        if transfer is None:
            return
        self.transfers.pop((transfer.requestor, transfer.property), None)
        if transfer.incr and not any(t.requestor == transfer.requestor
                                     for t in self.transfers.values()):
            self.x.XSelectInput(self.display, transfer.requestor, xs.NO_EVENT_MASK)

    def change(self, window, name, kind, form, data, count):
        self.x.XChangeProperty(self.display, window, name, kind, form, xs.PROP_MODE_REPLACE,
                               data, count)

    def notify(self, request, property_atom):
        event = xs.Event()
        event.notify.type = xs.SELECTION_NOTIFY
        event.notify.requestor = request.requestor
        event.notify.selection = request.selection
        event.notify.target = request.target
        event.notify.property = property_atom
        event.notify.time = request.time
        self.x.XSendEvent(self.display, request.requestor, 0, xs.NO_EVENT_MASK,
                          xs.ctypes.byref(event))
        self.x.XFlush(self.display)


def main():
    with open(sys.argv[1]) as f:
        setup = json.load(f)
    owner = _Owner(setup)
    owner.take()
    print("owned", flush=True)
    owner.run()


if __name__ == "__main__":
    main()
