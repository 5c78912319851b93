"""X selections through ctypes libX11: a connection with a window of its own that waits for
events with a time limit, and a reader of one CLIPBOARD target that follows the ICCCM, INCR
transfers included. The owner side is clipboard_owner.py."""

import ctypes
import select
import time

_x = ctypes.CDLL("libX11.so.6")

PROPERTY_NOTIFY, SELECTION_CLEAR, SELECTION_REQUEST, SELECTION_NOTIFY = 28, 29, 30, 31
PROPERTY_NEW_VALUE, PROPERTY_DELETE = 0, 1
PROPERTY_CHANGE_MASK = 1 << 22
NO_EVENT_MASK = 0
PROP_MODE_REPLACE = 0
ANY_PROPERTY_TYPE = 0
NONE = 0
CURRENT_TIME = 0


class _Head(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p)]


class SelectionRequest(ctypes.Structure):
    _fields_ = _Head._fields_ + [("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                                 ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                                 ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class SelectionNotify(ctypes.Structure):
    _fields_ = _Head._fields_ + [("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                                 ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                                 ("time", ctypes.c_ulong)]


class PropertyEvent(ctypes.Structure):
    _fields_ = _Head._fields_ + [("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                                 ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class SelectionClear(ctypes.Structure):
    _fields_ = _Head._fields_ + [("window", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                                 ("time", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("request", SelectionRequest),
                ("notify", SelectionNotify), ("property", PropertyEvent),
                ("clear", SelectionClear), ("pad", ctypes.c_long * 24)]


class _ErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p),
                ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
                ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_ErrorEvent))

_signatures = {
    "XOpenDisplay": (ctypes.c_void_p, [ctypes.c_char_p]),
    "XCloseDisplay": (ctypes.c_int, [ctypes.c_void_p]),
    "XConnectionNumber": (ctypes.c_int, [ctypes.c_void_p]),
    "XDefaultRootWindow": (ctypes.c_ulong, [ctypes.c_void_p]),
    "XCreateSimpleWindow": (ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                             ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                             ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]),
    "XSelectInput": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]),
    "XInternAtom": (ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]),
    "XGetAtomName": (ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_ulong]),
    "XSetSelectionOwner": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                          ctypes.c_ulong]),
    "XGetSelectionOwner": (ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_ulong]),
    "XConvertSelection": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                         ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]),
    "XChangeProperty": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                       ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_void_p, ctypes.c_int]),
    "XDeleteProperty": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]),
    "XGetWindowProperty": (ctypes.c_int, [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]),
    "XSendEvent": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                  ctypes.POINTER(Event)]),
    "XPending": (ctypes.c_int, [ctypes.c_void_p]),
    "XNextEvent": (ctypes.c_int, [ctypes.c_void_p, ctypes.POINTER(Event)]),
    "XFlush": (ctypes.c_int, [ctypes.c_void_p]),
    "XSync": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
    "XFree": (ctypes.c_int, [ctypes.c_void_p]),
    "XSetErrorHandler": (ctypes.c_void_p, [_ERROR_HANDLER]),
}
for _name, (_result, _arguments) in _signatures.items():
    getattr(_x, _name).restype = _result
    getattr(_x, _name).argtypes = _arguments

errors = []  # (error code, request code, resource) of every X error seen by this process


@_ERROR_HANDLER
def _note_error(_display, error):
    # A requestor window may be gone by the time it is answered: noted, never fatal.
    errors.append((error.contents.error_code, error.contents.request_code,
                   error.contents.resourceid))
    return 0


_x.XSetErrorHandler(_note_error)


class Connection:
    """A display connection with an unmapped window of its own, which hears its own property
    changes."""

    def __init__(self):
        self.display = _x.XOpenDisplay(None)
        if not self.display:
            raise OSError("cannot open the X display")
        root = _x.XDefaultRootWindow(self.display)
        self.window = _x.XCreateSimpleWindow(self.display, root, 0, 0, 1, 1, 0, 0, 0)
        _x.XSelectInput(self.display, self.window, PROPERTY_CHANGE_MASK)
        self._atoms = {}
        self.x = _x

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = _x.XInternAtom(self.display, name.encode(), 0)
        return self._atoms[name]

    def atom_name(self, atom):
        raw = _x.XGetAtomName(self.display, atom)
        if not raw:
            return f"atom {atom}"
        try:
            return ctypes.string_at(raw).decode("latin-1")
        finally:
            _x.XFree(raw)

    def server_time(self):
        """A timestamp of the server's clock: the time of a property change on the window."""
        stamp = self.atom("TOLVAN_TEST_TIMESTAMP")
        _x.XChangeProperty(self.display, self.window, stamp, self.atom("INTEGER"), 8,
                           PROP_MODE_REPLACE, b"", 0)
        event = self.wait(lambda e: e.type == PROPERTY_NOTIFY and e.property.atom == stamp, 10)
        if event is None:
            raise TimeoutError("no property change came back from the X server")
        return event.property.time

    def next_event(self, timeout):
        """The next event, or None when none comes within timeout s (None: wait for ever)."""
        _x.XFlush(self.display)
        if not _x.XPending(self.display):
            ready, _, _ = select.select([_x.XConnectionNumber(self.display)], [], [], timeout)
            if not ready or not _x.XPending(self.display):
                return None
        event = Event()
        _x.XNextEvent(self.display, ctypes.byref(event))
        return event

    def wait(self, wanted, timeout):
        """The first event for which wanted(event) holds within timeout s, or None; the events
        before it are dropped."""
        deadline = time.monotonic() + timeout
        while (left := deadline - time.monotonic()) > 0:
            event = self.next_event(left)
            if event is not None and wanted(event):
                return event
        return None

    def property(self, window, name, delete):
        """(type atom, format, bytes) of a window property."""
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = _x.XGetWindowProperty(self.display, window, name, 0, 1 << 29, int(delete),
                                       ANY_PROPERTY_TYPE, ctypes.byref(kind), ctypes.byref(form),
                                       ctypes.byref(count), ctypes.byref(after),
                                       ctypes.byref(data))
        if status != 0:
            raise OSError(f"XGetWindowProperty failed with {status}")
        try:
            # Format 32 comes as C longs, whatever their size.
            unit = {8: 1, 16: ctypes.sizeof(ctypes.c_short), 32: ctypes.sizeof(ctypes.c_long)}
            size = count.value * unit.get(form.value, 0)
            raw = ctypes.string_at(data, size) if data.value else b""
        finally:
            if data.value:
                _x.XFree(data)
        return kind.value, form.value, raw

    def close(self):
        if self.display:
            _x.XCloseDisplay(self.display)
            self.display = None


def clipboard_owner():
    """The window that owns CLIPBOARD, or 0."""
    display = _x.XOpenDisplay(None)
    if not display:
        raise OSError("cannot open the X display")
    try:
        return _x.XGetSelectionOwner(display, _x.XInternAtom(display, b"CLIPBOARD", 0))
    finally:
        _x.XCloseDisplay(display)


class TransferError(Exception):
    pass


def read_clipboard(target, timeout=20):
    """The bytes that the CLIPBOARD owner gives for target, read as the ICCCM says: one property,
    or an INCR transfer of chunks until a zero-length one. Raises TransferError when there is no
    owner, the owner refuses the target or stops answering for timeout s."""
    connection = Connection()
    try:
        return _read(connection, target, timeout)
    finally:
        connection.close()


def _read(connection, target, timeout):
    into = connection.atom("TOLVAN_TEST_SELECTION")
    clipboard = connection.atom("CLIPBOARD")
    _x.XConvertSelection(connection.display, clipboard, connection.atom(target), into,
                         connection.window, connection.server_time())
    answer = connection.wait(lambda e: e.type == SELECTION_NOTIFY, timeout)
    if answer is None:
        raise TransferError(f"no answer for {target} within {timeout} s")
    if answer.notify.property == NONE:
        raise TransferError(f"the owner refused {target}")
    kind, _, data = connection.property(connection.window, into, delete=True)
    if kind != connection.atom("INCR"):
        return data
    chunks = []
    while True:
        event = connection.wait(lambda e: e.type == PROPERTY_NOTIFY and e.property.atom == into
                                and e.property.state == PROPERTY_NEW_VALUE, timeout)
        if event is None:
            raise TransferError(f"{target}: no chunk for {timeout} s after "
                                f"{sum(map(len, chunks))} bytes")
        _, _, chunk = connection.property(connection.window, into, delete=True)
        if not chunk:
            return b"".join(chunks)
        chunks.append(chunk)
