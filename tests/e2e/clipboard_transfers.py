"""How a console session page's read fares with clipboard owners that send an image in pieces
(the tests' own owner, INCR transfers): a transfer cut short, by a zero-length end or by the
owner falling silent, or a request never answered, gives no image, and the read gives the text
beside it; an owner that sends slowly but without long pauses, taking longer than the program
waits for any one piece, gives the image, pixel for pixel. After each, the clipboard reads well
again."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402
from clipboard_owner import ClipboardOwner, served  # noqa: E402

TEXT = "the text beside the image"
SILENCE_LIMIT = 2.0  # seconds without a byte after which the program gives up on a transfer

WIDTH, HEIGHT = 600, 400
RGBA = clip.rgba_pattern(WIDTH, HEIGHT)
PNG = clip.png_file(WIDTH, HEIGHT, RGBA, clip.RGBA, 1)
CHUNK = 64 * 1024
TRICKLE = 0.4  # seconds between chunks of the slow owner: about 3.6 s in all

# (what, how image/png is served) for owners that give no image; text is offered beside it
NO_IMAGE = [
    ("cut short by a zero-length end", served(PNG, cut_after=len(PNG) // 2)),
    ("cut short by falling silent", served(PNG, cut_after=len(PNG) // 2, cut="stop")),
    ("cut short in one property", served(PNG[:CHUNK // 2])),
    ("never answered", served(PNG, silent=True)),
]


def read_with(driver, how, chunk=CHUNK):
    with ClipboardOwner([("image/png", how), ("UTF8_STRING", TEXT.encode())], chunk) as owner:
        return driver.read(), owner.events()


def check_no_image(driver, what, how):
    read, _ = read_with(driver, how)
    assert read == {"resolved": True, "value": {"kind": "text", "text": TEXT}}, str(read)[:300]
    check_reads_well(driver, what)


def check_slow(driver):
    read, events = read_with(driver, served(PNG, trickle=TRICKLE))
    assert read["resolved"], read
    clip.assert_pixels(read["value"], WIDTH, HEIGHT, RGBA, "slow owner")
    steps = [e["t"] for e in events if e.get("target") == "image/png"]
    gaps = [b - a for a, b in zip(steps, steps[1:])]
    print(f"slow owner: {len(steps)} steps in {steps[-1] - steps[0]:.1f} s, longest gap "
          f"{max(gaps):.2f} s")
    # What this case is about: longer than the limit in all, never that long without a byte.
    assert events[-1]["event"] == "done", events[-1]
    assert steps[-1] - steps[0] > SILENCE_LIMIT and max(gaps) < SILENCE_LIMIT, steps


def check_reads_well(driver, after):
    read, _ = read_with(driver, PNG)
    assert read["resolved"], f"after {after}: {read}"
    clip.assert_pixels(read["value"], WIDTH, HEIGHT, RGBA, f"read after {after}")


def test(session):
    assert len(PNG) > 4 * CHUNK, len(PNG)  # each image/png answer is an INCR transfer
    driver = clip.start_on_page(session)
    check_reads_well(driver, "the start")
    clip.check_each(NO_IMAGE + [("slow owner", None)],
                    lambda case: check_no_image(driver, *case) if case[1] else check_slow(driver))


e2e.run(test)
