"""The few libX11 calls the harness makes itself, through ctypes: client messages and reading
pixels off the screen."""

import contextlib
import ctypes

_x = ctypes.CDLL("libX11.so.6")
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]

CLIENT_MESSAGE = 33
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("message", _ClientMessage), ("pad", ctypes.c_long * 24)]


class _Image(ctypes.Structure):  # the leading members of XImage
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


_x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                          ctypes.POINTER(_Event)]
_x.XGetImage.restype = ctypes.POINTER(_Image)
_x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                         ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]


@contextlib.contextmanager
def _display():
    display = _x.XOpenDisplay(None)
    if not display:
        raise OSError("cannot open the X display")
    try:
        yield display
    finally:
        _x.XCloseDisplay(display)


def send_protocol_message(window, message_type, protocol):
    """Sends window a 32-bit client message whose first datum is the atom protocol."""
    with _display() as display:
        event = _Event()
        event.message.type = CLIENT_MESSAGE
        event.message.window = window
        event.message.message_type = _x.XInternAtom(display, message_type.encode(), 0)
        event.message.format = 32
        event.message.data[0] = _x.XInternAtom(display, protocol.encode(), 0)
        event.message.data[1] = 0  # CurrentTime
        if not _x.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise OSError("XSendEvent failed")
        _x.XFlush(display)


def screen_rgb(x, y, width, height):
    """The pixels of a screen area as RGB bytes, rows top to bottom."""
    with _display() as display:
        image = _x.XGetImage(display, _x.XDefaultRootWindow(display), x, y, width, height,
                             ALL_PLANES, Z_PIXMAP)
        if not image:
            raise ValueError(f"screen area {width}x{height}+{x}+{y} cannot be read")
        try:
            info = image.contents
            if info.bits_per_pixel != 32 or info.byte_order != 0:
                raise ValueError(f"unexpected pixel layout: {info.bits_per_pixel} bits per pixel")
            stride = info.bytes_per_line
            raw = ctypes.string_at(info.data, stride * height)
        finally:
            _x.XFree(image.contents.data)
            _x.XFree(image)
    rgb = bytearray(3 * width * height)
    for row in range(height):
        line = raw[row * stride:row * stride + 4 * width]  # B, G, R, unused
        out = 3 * width * row
        rgb[out:out + 3 * width:3] = line[2::4]
        rgb[out + 1:out + 3 * width:3] = line[1::4]
        rgb[out + 2:out + 3 * width:3] = line[0::4]
    return bytes(rgb)
