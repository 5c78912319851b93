"""A console session page writes text and PNG images, which xclip reads back (the same text
bytes, the same pixels); payloads that cannot be written are refused with their messages and
leave the clipboard as it was."""

import base64
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402

TEXT = "Grüße – 東京 🚀\nline2\ttab"
# (what, the argument of write() as JavaScript, the text it writes)
TEXTS = [
    ("text", f"{{kind: 'text', text: {clip.js(TEXT)}}}", TEXT),
    ("text, array form", f"['text', {clip.js(TEXT + ' again')}]", TEXT + " again"),
]
WIDTH, HEIGHT = 300, 200

INVALID_ARGS = "invalid args `payload` for command `clipboard_write`: "
ZTXT_BOMB = clip.ztxt_bomb(1 << 30)
# (what, the argument of write() as JavaScript, the rejection, or a prefix of it ending in "...")
REFUSED = [
    ("no kind", "{text: 'x'}", INVALID_ARGS + "missing field `kind`"),
    ("no argument", "undefined",
     INVALID_ARGS + "command clipboard_write missing required key payload"),
    ("unknown kind", "{kind: 'html', text: 'x'}",
     INVALID_ARGS + "unknown variant `html`, expected `text` or `image`"),
    ("Base64 with a line break", "{kind: 'image', png: 'iVBO\\nRw0K'}", "Invalid PNG encoding"),
    ("URL-safe Base64", "{kind: 'image', png: 'iVBORw0KGgo-_w=='}", "Invalid PNG encoding"),
    ("Base64 without padding", "{kind: 'image', png: 'iVBORw0KGgo'}", "Invalid PNG encoding"),
    ("not a PNG file", f"{{kind: 'image', png: {clip.js(clip.b64(b'GIF89a not a png'))}}}",
     "Format error decoding ..."),
    ("empty PNG", "{kind: 'image', png: ''}", "Format error decoding ..."),
    # Each refused at once, however much the chunk after the header announces.
    ("PNG with a text chunk announcing 2 GiB (41 bytes)",
     f"{{kind: 'image', png: {clip.js(clip.b64(clip.png_with_chunk(b'tEXt')))}}}",
     "Format error decoding ..."),
    ("PNG with a zTXt chunk announcing 2 GiB",
     f"{{kind: 'image', png: {clip.js(clip.b64(clip.png_with_chunk(b'zTXt')))}}}",
     "Format error decoding ..."),
    ("PNG with a 1 MiB zTXt chunk inflating to 1 GiB",
     f"{{kind: 'image', png: {clip.js(clip.b64(clip.png_with_chunk(b'zTXt', ZTXT_BOMB)))}}}",
     "Format error decoding ..."),
    ("PNG over 8192 pixels wide",
     f"{{kind: 'image', png: {clip.js(clip.b64(clip.png_file(8193, 1, bytes(8193 * 4))))}}}",
     "Clipboard image exceeds the 16-megapixel or 8192-pixel dimension limit"),
]


def write(driver, argument):
    return driver.run(
        f"const r = await settle(window.__TOLVAN_SUPPORT_CLIPBOARD__.write({argument}));"
        "return Object.assign(r, {json: r.resolved ? JSON.stringify(r.value) : undefined});")


def check_written(outcome, what):
    assert outcome["resolved"] and outcome["json"] == "null", f"{what}: {outcome}"


def test(session):
    driver = clip.start_on_page(session)

    # Both forms of a text payload; the page reads back what it wrote.
    for what, argument, text in TEXTS:
        check_written(write(driver, argument), what)
        got = clip.xclip_output("UTF8_STRING")
        assert got == text.encode("utf-8"), f"{what}: xclip read {got!r}"
        back = driver.run("return await window.__TOLVAN_SUPPORT_CLIPBOARD__.read();")
        assert back == {"kind": "text", "text": text}, f"{what}: read back {back}"

    rgba = clip.rgba_pattern(WIDTH, HEIGHT)
    png = clip.png_file(WIDTH, HEIGHT, rgba)
    check_written(write(driver, f"{{kind: 'image', png: {clip.js(clip.b64(png))}}}"), "image")
    targets = clip.xclip_output("TARGETS").decode().split()
    assert "image/png" in targets, targets
    back = clip.Png(clip.xclip_output("image/png"))
    assert (back.width, back.height) == (WIDTH, HEIGHT), f"{back.width}x{back.height}"
    assert back.rgba == rgba, "xclip read other pixels than were written"
    read = driver.run("return await window.__TOLVAN_SUPPORT_CLIPBOARD__.read();")
    assert read["kind"] == "image" and clip.Png(base64.b64decode(read["png"])).rgba == rgba, \
        "the page read other pixels than it wrote"

    for what, argument, rejection in REFUSED:
        outcome = write(driver, argument)
        assert not outcome["resolved"], f"{what}: written: {outcome}"
        error = outcome["error"]
        if rejection.endswith("..."):
            assert isinstance(error, str) and error.startswith(rejection[:-3]), f"{what}: {error!r}"
        else:
            assert error == rejection, f"{what}: {error!r}"
    # None of them touched the clipboard: it still holds the image.
    assert clip.Png(clip.xclip_output("image/png")).rgba == rgba, "the clipboard changed"


e2e.run(test)
