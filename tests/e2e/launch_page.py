"""The launch page: shown while the console is slow to answer, with the badge and its three lines
of text; then the console replaces it, and going back does not bring it back."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
import pages  # noqa: E402
import screen  # noqa: E402
import x11  # noqa: E402

CONSOLE_DELAY = 2.5  # seconds the console holds back its first answer

# Reports the console page as loaded, then tries to go back once and reports where it ended up.
CONSOLE = pages.page("""
addEventListener('load', () => {
  const again = sessionStorage.getItem('went-back') === '1';
  report('console', {href: location.href, historyLength: history.length, again: again}).then(() => {
    if (again) return;
    sessionStorage.setItem('went-back', '1');
    history.back();
    setTimeout(() => report('after-back', {href: location.href, historyLength: history.length}),
               1000);
  });
});
""", "Test console")


def is_red(rgb):
    r, g, b = rgb
    return r > 140 and g < 110 and b < 110 and r - g > 80


def is_navy(rgb):
    r, g, b = rgb
    return r < 70 and g < 80 and b < 120 and b > r


def is_ink(rgb):
    """Anything clearly set off from the page's light background."""
    return sum(rgb) < 3 * 190 or is_red(rgb)


def share(band, colour):
    return sum(1 for _, _, rgb in band.pixels if colour(rgb)) / len(band.pixels)


def check_launch_page(image):
    """Raises AssertionError unless image shows the launch page: the badge in the upper centre
    (navy outline, red right half), then, each centred below it, the red eyebrow line, the dark
    heading (one or two lines) and the grey-blue status line."""
    width, height = image.width, image.height
    # Leave out the menu bar: the page's content sits well below it.
    bands = [b for b in screen.ink_bands(image, is_ink, first_row=height // 12) if b.height > 3]
    assert len(bands) >= 4, \
        f"expected the badge and three text rows (badge missing?), found {bands_text(bands)}"
    badge, eyebrow, *heading, status = bands
    for band in bands:
        assert abs(band.centre_x - width / 2) < width * 0.03, f"not centred: {bands_text([band])}"

    badge_width = badge.right - badge.left + 1
    assert 80 <= badge.height <= 132 and 60 <= badge_width <= 132, \
        f"badge size {badge_width}x{badge.height}"
    assert badge.top < height / 2, f"badge top at {badge.top} of {height}"
    red = [x for x, _, rgb in badge.pixels if is_red(rgb)]
    navy = [x for x, _, rgb in badge.pixels if is_navy(rgb)]
    assert len(red) > 500 and len(navy) > 300, f"badge has {len(red)} red, {len(navy)} navy pixels"
    assert sum(red) / len(red) > badge.centre_x, "the badge's red half is not on its right"

    assert 6 <= eyebrow.height <= 20 and share(eyebrow, is_red) > 0.5, \
        f"eyebrow {bands_text([eyebrow])}, red share {share(eyebrow, is_red):.2f}"
    # The heading is one or two lines, which may touch.
    assert 1 <= len(heading) <= 2 and 20 <= heading[-1].bottom - heading[0].top <= 110, \
        f"heading {bands_text(heading)}"
    for line in heading:
        assert share(line, is_navy) > 0.4, \
            f"heading line {bands_text([line])}, navy share {share(line, is_navy):.2f}"
        assert line.right - line.left > eyebrow.right - eyebrow.left, "heading narrower than eyebrow"
    assert 8 <= status.height <= 24 and share(status, is_red) < 0.05 and share(status, is_navy) < 0.4, \
        f"status line {bands_text([status])}"


def bands_text(bands):
    return ", ".join(f"[{b.left}..{b.right} x {b.top}..{b.bottom}]" for b in bands)


def test(session):
    session.server.route(e2e.CONSOLE_HOST, "/", CONSOLE, delay=CONSOLE_DELAY)
    _, window = session.launch_and_wait_for_window()

    # The launch page asks for the console as soon as it has run its script; while the console
    # answer is held back, the launch page is what the window shows.
    asked = session.server.wait_for_request(e2e.CONSOLE_HOST, "/", 20)
    area = x11.geometry(window)
    shots = []
    while time.monotonic() < asked.time + CONSOLE_DELAY - 0.3:
        shots.append(screen.capture(area))
        time.sleep(0.1)
    failures = []
    for image in reversed(shots):  # the last ones have the best chance to be painted
        try:
            check_launch_page(image)
            break
        except AssertionError as error:
            failures.append(str(error))
    else:
        path = session.screenshot_path("launch-page")
        screen.save(shots[-1], path)
        raise AssertionError(f"none of {len(shots)} screenshots shows the launch page (last one: "
                             f"{path}):\n" + "\n".join(failures))

    console = session.server.wait_for_report("console", 20)
    assert console["href"] == f"{e2e.CONSOLE_ORIGIN}/" and not console["again"], console
    assert console["historyLength"] == 1, console
    after = session.server.wait_for_report("after-back", 10)
    assert after["href"] == f"{e2e.CONSOLE_ORIGIN}/" and after["historyLength"] == 1, after
    assert len(session.server.requests(e2e.CONSOLE_HOST, "/")) == 1, "the console was loaded again"


e2e.run(test)
