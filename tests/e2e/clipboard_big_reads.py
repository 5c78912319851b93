"""Ten reads in a row by a console session page of a 4096x4096 screenshot-like image (a PNG file
over 1 MiB, so every answer is an INCR transfer) that the tests' own clipboard owner holds: each
gives the source's exact pixels."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402
import png_pixels  # noqa: E402
from clipboard_owner import ClipboardOwner  # noqa: E402

SIDE = 4096
READS = 10
READ_TIMEOUT = 120  # seconds for one read of 16 megapixels on a loaded machine


def test(session):
    rgb = clip.screenshot_like(SIDE, SIDE)
    source = clip.png_file(SIDE, SIDE, rgb, clip.RGB, 6)
    assert len(source) > 1 << 20, len(source)
    expected = png_pixels.rgba_of_rgb(rgb)
    driver = clip.start_on_page(session)
    with ClipboardOwner([("image/png", source)]) as owner:
        for number in range(1, READS + 1):
            read = driver.read(READ_TIMEOUT)
            assert read["resolved"], f"read {number}: {read}"
            clip.assert_pixels(read["value"], SIDE, SIDE, expected, f"read {number}")
            started, ended = driver.read_times
            print(f"read {number}: {ended - started} ms, {len(read['value']['png'])} bytes")
        done = owner.events("done")
    assert len(done) == READS, f"{len(done)} whole transfers for {READS} reads"


e2e.run(test)
