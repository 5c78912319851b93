"""A console session page reads images only from PNG and BMP files offered as image/png and
image/bmp, held by the tests' own clipboard owner: an SVG drawing under image/svg+xml and under
image/png is no image, so the read gives the text beside it, or the empty clipboard's message when
there is none; a BMP file gives its pixels; with both, the PNG file is the one read."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402
import png_pixels  # noqa: E402
from clipboard_owner import ClipboardOwner  # noqa: E402

EMPTY = ("The clipboard contents were not available in the requested format or the clipboard is "
         "empty.")
TEXT = "beside the drawing – 東京"

WIDTH, HEIGHT = 300, 200
PATTERN = clip.rgb_of(clip.rgba_pattern(WIDTH, HEIGHT))
SCREEN = clip.screenshot_like(WIDTH, HEIGHT)


def as_text(text):
    return {"resolved": True, "value": {"kind": "text", "text": text}}


def svg_targets(svg, text=None):
    targets = [("image/svg+xml", svg), ("image/png", svg)]
    return targets + ([("UTF8_STRING", text.encode())] if text is not None else [])


# (what, the owner's targets, the outcome of the read: a settled read, or the RGB pixels of
# WIDTH x HEIGHT that the image read must hold)
CASES = [
    ("SVG drawing with text", svg_targets(clip.SVG, TEXT), as_text(TEXT)),
    ("SVG drawing alone", svg_targets(clip.SVG), {"resolved": False, "error": EMPTY}),
    ("SVG of blurred rectangles with text", svg_targets(clip.BLURRED_SVG, TEXT), as_text(TEXT)),
    ("BMP with text", [("image/bmp", clip.bmp_file(WIDTH, HEIGHT, PATTERN)),
                       ("UTF8_STRING", TEXT.encode())], PATTERN),
    ("BMP offered before a PNG of another picture",
     [("image/bmp", clip.bmp_file(WIDTH, HEIGHT, PATTERN)),
      ("image/png", clip.png_file(WIDTH, HEIGHT, SCREEN, clip.RGB))], SCREEN),
]


def check(driver, what, targets, expected):
    with ClipboardOwner(targets) as owner:
        started = time.monotonic()
        read = driver.read()
        took = time.monotonic() - started
        asked = [e["target"] for e in owner.events("request")]
    print(f"{what}: {took * 1000:.0f} ms, asked for {asked}")
    assert "image/svg+xml" not in asked, f"asked for {asked}"
    if isinstance(expected, dict):
        assert read == expected, str(read)[:300]
        return
    assert read["resolved"], read
    clip.assert_pixels(read["value"], WIDTH, HEIGHT, png_pixels.rgba_of_rgb(expected), what)


def test(session):
    driver = clip.start_on_page(session)
    clip.check_each(CASES, lambda case: check(driver, *case))


e2e.run(test)
