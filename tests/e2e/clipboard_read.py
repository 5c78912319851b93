"""A console session page reads the clipboard that xclip holds: nothing (the empty clipboard's
message), text byte for byte, PNG images as a PNG of the same pixels, and an image over the size
limits as the limit's message."""

import base64
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402

READ = "return JSON.stringify(await window.__TOLVAN_SUPPORT_CLIPBOARD__.read());"
SETTLED_READ = "return await settle(window.__TOLVAN_SUPPORT_CLIPBOARD__.read());"

TOO_LARGE = "Clipboard image exceeds the 16-megapixel or 8192-pixel dimension limit"
EMPTY = ("The clipboard contents were not available in the requested format or the clipboard is "
         "empty.")

TEXTS = [
    ("non-ASCII", "Grüße – 東京 🚀\nline2\ttab"),
    ("quotes, escapes and controls", 'say "hi" \\ back/slash \x01\x1f\x7f end'),
    ("line ends", "a\r\nb\rc\n"),
]

WIDTH, HEIGHT = 300, 200
IMAGES = [
    ("RGBA with every alpha", clip.RGBA),
    ("opaque RGB", clip.RGB),
]


def check_empty(driver):
    read = driver.run(SETTLED_READ)
    assert read == {"resolved": False, "error": EMPTY}, read


def check_text(driver, name, text):
    with clip.Xclip(text.encode("utf-8")):
        got = driver.run(READ)
    expected = json.dumps({"kind": "text", "text": text}, ensure_ascii=False,
                          separators=(",", ":"))
    assert got == expected, f"{name}: page got {got!r}, expected {expected!r}"
    assert json.loads(got)["text"].encode("utf-8") == text.encode("utf-8"), name


def check_image(driver, name, colour_type):
    rgba = clip.rgba_pattern(WIDTH, HEIGHT)
    source = clip.png_file(WIDTH, HEIGHT, rgba if colour_type == clip.RGBA else clip.rgb_of(rgba),
                           colour_type)
    expected = clip.Png(source).rgba  # alpha 255 where the file has none
    with clip.Xclip(source, "image/png"):
        got = json.loads(driver.run(READ))
    assert list(got) == ["kind", "png"] and got["kind"] == "image", f"{name}: {str(got)[:200]}"
    png = clip.Png(base64.b64decode(got["png"], validate=True))
    assert clip.b64(base64.b64decode(got["png"])) == got["png"], f"{name}: not padded Base64"
    assert (png.width, png.height) == (WIDTH, HEIGHT), f"{name}: {png.width}x{png.height}"
    assert png.colour_type == clip.RGBA and png.chunks == ["IHDR", "IDAT", "IEND"], \
        f"{name}: colour type {png.colour_type}, chunks {png.chunks}"
    if png.rgba != expected:
        at = next(i for i, (a, b) in enumerate(zip(png.rgba, expected)) if a != b) // 4
        raise AssertionError(f"{name}: pixel ({at % WIDTH}, {at // WIDTH}) differs: "
                             f"{tuple(png.rgba[4 * at:4 * at + 4])} instead of "
                             f"{tuple(expected[4 * at:4 * at + 4])}")


def check_too_large(driver):
    # 20000 x 20000 is refused by its header: its 1.6 GB of pixels are never made.
    for width, height, png in ((8193, 1, clip.png_file(8193, 1, b"\x40" * 8193 * 4)),
                               (20000, 20000, clip.blank_png(20000, 20000))):
        with clip.Xclip(png, "image/png"):
            read = driver.run(SETTLED_READ)
        assert read == {"resolved": False, "error": TOO_LARGE}, (width, height, read)


def test(session):
    driver = clip.start_on_page(session)
    check_empty(driver)  # a fresh display: nobody holds the clipboard
    for name, text in TEXTS:
        check_text(driver, name, text)
    for name, colour_type in IMAGES:
        check_image(driver, name, colour_type)
    check_too_large(driver)


e2e.run(test)
