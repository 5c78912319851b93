"""The pixels of a PNG file as 8-bit RGBA, decoded by libpng (its simplified reading interface)
through ctypes: a decoder no one here wrote, fast enough for 16-megapixel images."""

import ctypes

_png = ctypes.CDLL("libpng16.so.16")

_VERSION = 1  # PNG_IMAGE_VERSION
_FORMAT_RGBA = 3  # PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA


class _Image(ctypes.Structure):  # png_image
    _fields_ = [("opaque", ctypes.c_void_p), ("version", ctypes.c_uint32),
                ("width", ctypes.c_uint32), ("height", ctypes.c_uint32),
                ("format", ctypes.c_uint32), ("flags", ctypes.c_uint32),
                ("colormap_entries", ctypes.c_uint32), ("warning_or_error", ctypes.c_uint32),
                ("message", ctypes.c_char * 64)]


_png.png_image_begin_read_from_memory.argtypes = [ctypes.POINTER(_Image), ctypes.c_void_p,
                                                  ctypes.c_size_t]
_png.png_image_finish_read.argtypes = [ctypes.POINTER(_Image), ctypes.c_void_p, ctypes.c_void_p,
                                       ctypes.c_int32, ctypes.c_void_p]
_png.png_image_free.argtypes = [ctypes.POINTER(_Image)]
_png.png_image_free.restype = None


def decode(data):
    """(width, height, RGBA bytes, rows top to bottom) of a PNG file; ValueError when libpng
    refuses it."""
    image = _Image(version=_VERSION)
    if not _png.png_image_begin_read_from_memory(ctypes.byref(image), data, len(data)):
        raise ValueError(f"libpng: {image.message.decode(errors='replace')}")
    try:
        image.format = _FORMAT_RGBA
        pixels = ctypes.create_string_buffer(image.width * image.height * 4)
        if not _png.png_image_finish_read(ctypes.byref(image), None, pixels, 0, None):
            raise ValueError(f"libpng: {image.message.decode(errors='replace')}")
        return image.width, image.height, pixels.raw
    finally:
        _png.png_image_free(ctypes.byref(image))


def rgba_of_rgb(rgb):
    """Opaque RGBA pixels of RGB ones."""
    out = bytearray(b"\xff" * (len(rgb) // 3 * 4))
    for c in range(3):
        out[c::4] = rgb[c::3]
    return bytes(out)


def first_difference(got, expected, width):
    """A description of the first pixel at which two RGBA images differ, or None."""
    if got == expected:
        return None
    if len(got) != len(expected):
        return f"{len(got)} bytes of pixels instead of {len(expected)}"
    at = next(i for i in range(0, len(got), 4096) if got[i:i + 4096] != expected[i:i + 4096])
    at = next(i for i in range(at, at + 4096) if got[i] != expected[i]) // 4
    return (f"pixel ({at % width}, {at // width}) is {tuple(got[4 * at:4 * at + 4])} instead of "
            f"{tuple(expected[4 * at:4 * at + 4])}")
