"""Screenshots of the sandbox's display, as pixels to look at."""

import os
import subprocess
from dataclasses import dataclass

import xlib


@dataclass
class Image:
    width: int
    height: int
    rgb: bytes  # rows top to bottom, 3 bytes a pixel

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.rgb[at:at + 3])


def capture(geometry):
    """The screen area of geometry (see x11.geometry)."""
    return Image(geometry.width, geometry.height,
                 xlib.screen_rgb(geometry.x, geometry.y, geometry.width, geometry.height))


def save(image, path):
    """Writes image as a PNG file."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    subprocess.run(["convert", "-size", f"{image.width}x{image.height}", "-depth", "8", "rgb:-",
                    path], input=image.rgb, check=True)


@dataclass
class Band:
    """A run of rows that hold ink, and the ink pixels in it."""
    top: int
    bottom: int  # last row
    left: int
    right: int  # last column
    pixels: list  # (x, y, (r, g, b))

    @property
    def height(self):
        return self.bottom - self.top + 1

    @property
    def centre_x(self):
        return (self.left + self.right) / 2


def ink_bands(image, is_ink, first_row=0, max_gap=2):
    """Horizontal bands of rows holding pixels for which is_ink((r, g, b)) holds, top to bottom.
    Rows without ink that are at most max_gap high do not split a band."""
    bands = []
    current = None
    gap = 0
    for y in range(first_row, image.height):
        row = [(x, y, image.pixel(x, y)) for x in range(image.width)]
        ink = [p for p in row if is_ink(p[2])]
        if not ink:
            gap += 1
            if current and gap > max_gap:
                bands.append(current)
                current = None
            continue
        gap = 0
        xs = [p[0] for p in ink]
        if current is None:
            current = Band(y, y, min(xs), max(xs), ink)
        else:
            current.bottom = y
            current.left = min(current.left, min(xs))
            current.right = max(current.right, max(xs))
            current.pixels.extend(ink)
    if current:
        bands.append(current)
    return bands
