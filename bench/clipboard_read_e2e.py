"""Figures of the clipboard bridge with images, all from one session of the real program in one
sandbox run (see clipboard_read_figures). Every figure is taken from the same reads and writes
that it describes: the page's clock marks the call and the answer, the tests' own clipboard owner
(tests/e2e/harness/clipboard_owner.py) logs when the program asked it for what and when a
transfer ended, and when the program took the clipboard from it; every image that comes back is
compared with the source's exact pixels (libpng decodes it). The owner notes each time when it
hears of the event, a few ms late on a busy machine: a stage boundary it marks leans later.

- SVG drawings (a small one, and blurred rectangles on 4096x4096) offered as image/svg+xml and as
  image/png beside text: the read's outcome, its time and the program's peak memory (VmHWM,
  reset through clear_refs, against VmRSS before);
- ten reads in a row of a 4096x4096 screenshot-like image (a PNG over 1 MiB) held by xclip and
  by our owner: how many give the exact pixels;
- a PNG transfer cut short (a zero-length end; falling silent) beside text: the outcome and time;
- reads and writes of a 3840x2160 and a 4096x4096 screenshot-like image: medians of RUNS (after
  one to warm up) per stage. A read: the call until the program's first request to the owner,
  from there to its request for image/png, the transfer, and from the transfer's end to the page's
  answer. A write: the call until the program takes the clipboard, from there to the page's
  answer; then the read-back of image/png by our own ICCCM reader, checked pixel for pixel.

usage: clipboard_read_e2e.py PROGRAM
Nothing is asserted but what makes a figure mean what it says (each timed read and write gives
the exact pixels); the figures are printed with the load average.
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e", "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402
import png_pixels  # noqa: E402
import program  # noqa: E402
import xselection  # noqa: E402
from waiting import wait_until  # noqa: E402
from clipboard_owner import ClipboardOwner, served  # noqa: E402

RUNS = 5
REPEATED_READS = 10
GOALS_MS = {(3840, 2160): {"read": 200, "write": 150}}
TEXT = "the text beside the image"
SLOW_TIMEOUT = 300  # seconds for a step that may be very slow (an SVG drawn at 4096x4096)

WRITE = """
const png = await (await fetch(%s, {cache: 'no-store'})).text();
const started = Date.now();
const outcome = await settle(window.__TOLVAN_SUPPORT_CLIPBOARD__.write({kind: 'image', png}));
return Object.assign(outcome, {started, ended: Date.now()});
"""


def load_average():
    return " ".join(f"{figure:.2f}" for figure in os.getloadavg())


class Picture:
    """A screenshot-like picture: its PNG file and its exact RGBA pixels."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        rgb = clip.screenshot_like(width, height)
        self.png = clip.png_file(width, height, rgb, clip.RGB, 6)
        self.rgba = png_pixels.rgba_of_rgb(rgb)
        self.name = f"{width}x{height}"

    def difference(self, png):
        width, height, pixels = png_pixels.decode(png)
        if (width, height) != (self.width, self.height):
            return f"{width}x{height} instead of {self.name}"
        return png_pixels.first_difference(pixels, self.rgba, width)

    def check_read(self, read, what):
        """None when read (a settled read) gave exactly these pixels, else what it gave."""
        if not read["resolved"]:
            return f"{what}: rejected: {read['error']}"
        try:
            clip.assert_pixels(read["value"], self.width, self.height, self.rgba, what)
        except AssertionError as error:
            return str(error)
        return None


def memory_of(pid, step):
    """(what step() gave, resident MiB before, peak MiB during) in the process pid."""
    before = program.status_kib(pid, "VmRSS")
    program.reset_peak_memory(pid)
    outcome = step()
    return outcome, before / 1024, program.status_kib(pid, "VmHWM") / 1024


def outcome_text(read):
    if not read["resolved"]:
        return f"rejected: {read['error']}"
    value = read["value"]
    return f"text {value['text']!r}" if value["kind"] == "text" else \
        f"image ({len(value['png'])} bytes of Base64)"


def svg_figures(driver, pid):
    print("SVG drawings offered as image/svg+xml and image/png, with text beside:")
    for name, svg in (("SVG drawing", clip.SVG), ("blurred-rectangles SVG", clip.BLURRED_SVG)):
        targets = [("image/svg+xml", svg), ("image/png", svg), ("UTF8_STRING", TEXT.encode())]
        with ClipboardOwner(targets):
            read, before, peak = memory_of(pid, lambda: driver.read(SLOW_TIMEOUT))
        started, ended = driver.read_times
        print(f"  {name} ({len(svg)} bytes): {ended - started} ms, program peak {peak:.0f} MiB "
              f"(+{peak - before:.0f}); {outcome_text(read)}")


def repeated_read_figures(driver, picture):
    print(f"{REPEATED_READS} reads in a row of {picture.name} ({len(picture.png)} bytes of PNG):")
    for peer, hold in (("xclip", lambda: clip.Xclip(picture.png, "image/png")),
                       ("our owner", lambda: ClipboardOwner([("image/png", picture.png)]))):
        failures = []
        with hold():
            for number in range(1, REPEATED_READS + 1):
                failure = picture.check_read(driver.read(SLOW_TIMEOUT), f"read {number}")
                if failure:
                    failures.append(failure)
        exact = REPEATED_READS - len(failures)
        print(f"  {peer}: {exact} of {REPEATED_READS} with the exact pixels")
        for failure in failures:
            print(f"    {failure[:160]}")


def cut_short_figures(driver, picture):
    print(f"a PNG transfer of {picture.name} cut short after half its bytes, with text beside:")
    half = len(picture.png) // 2
    for name, how in (("zero-length end", served(picture.png, cut_after=half)),
                      ("falling silent", served(picture.png, cut_after=half, cut="stop"))):
        with ClipboardOwner([("image/png", how), ("UTF8_STRING", TEXT.encode())]):
            read = driver.read(SLOW_TIMEOUT)
        started, ended = driver.read_times
        print(f"  {name}: {ended - started} ms, {outcome_text(read)}")


def read_stages(events, started, ended):
    """The stages in ms of one read from the owner's log, or None when it did not ask for the
    image, between the page's call at started and its answer at ended (both ms since 1970)."""
    seen = [e for e in events if started / 1000 - 0.002 <= e["t"] <= ended / 1000 + 0.002]
    requests = [e["t"] * 1000 for e in seen if e["event"] == "request"]
    image = [e["t"] * 1000 for e in seen if e["event"] == "request" and
             e["target"] == "image/png"]
    ends = [e["t"] * 1000 for e in seen if e["event"] in ("done", "answered") and
            e["target"] == "image/png"]
    if not image or not ends:
        return None
    return {"call to first request": requests[0] - started,
            "first request to image/png request": image[0] - requests[0],
            "image/png transfer": ends[-1] - image[0],
            "transfer end to the page's answer": ended - ends[-1],
            "read() in the page": ended - started}


def timed_reads(driver, picture):
    stages = []
    with ClipboardOwner([("image/png", picture.png)]) as owner:
        for run in range(RUNS + 1):
            read = driver.read(SLOW_TIMEOUT)
            failure = picture.check_read(read, f"{picture.name} read {run}")
            assert failure is None, failure
            if run:  # the first one warms up
                stages.append(read_stages(owner.events(), *driver.read_times))
    assert all(stages), f"a read that did not ask for image/png: {stages}"
    return stages


def timed_writes(driver, picture, session):
    url = f"/__data/{picture.name}"
    session.server.route(e2e.CONSOLE_HOST, url, clip.b64(picture.png),
                         content_type="text/plain")
    stages = []
    for run in range(RUNS + 1):
        with ClipboardOwner([("UTF8_STRING", b"before the write")]) as owner:
            outcome = driver.run(WRITE % clip.js(url), SLOW_TIMEOUT)
            assert outcome["resolved"], outcome
            if not wait_until(lambda: owner.events("lost"), 10):
                raise AssertionError("the program did not take the clipboard")
            taken = owner.events("lost")[0]["t"] * 1000
        read_back = time.monotonic()
        png = xselection.read_clipboard("image/png", SLOW_TIMEOUT)
        read_back = (time.monotonic() - read_back) * 1000
        difference = picture.difference(png)
        assert difference is None, f"{picture.name} write {run}, read back: {difference}"
        if run:
            stages.append({"call to the program taking the clipboard": taken - outcome["started"],
                           "taken to the page's answer": outcome["ended"] - taken,
                           "write() in the page": outcome["ended"] - outcome["started"],
                           "read-back of image/png by a peer": read_back})
    return stages


def print_medians(what, stages, goal):
    print(f"  {what}, medians of {len(stages)} (ms):")
    for name in stages[0]:
        figures = [s[name] for s in stages]
        print(f"    {name:<44} {statistics.median(figures):8.1f}  "
              f"(min {min(figures):.1f}, max {max(figures):.1f})")
    if goal:
        total = statistics.median(s[f"{what}() in the page"] for s in stages)
        print(f"    goal {what}() < {goal} ms: {'met' if total < goal else 'NOT met'}")


def figures(session):
    print(f"load average at the start: {load_average()}")
    pictures = [Picture(3840, 2160), Picture(4096, 4096)]
    small = Picture(600, 400)
    driver = clip.start_on_page(session)
    pid = session.launched[0].pid

    svg_figures(driver, pid)
    cut_short_figures(driver, small)
    repeated_read_figures(driver, pictures[1])
    for picture in pictures:
        print(f"{picture.name} screenshot-like, {len(picture.png)} bytes of PNG "
              f"(load average {load_average()}):")
        goals = GOALS_MS.get((picture.width, picture.height), {})
        print_medians("read", timed_reads(driver, picture), goals.get("read"))
        print_medians("write", timed_writes(driver, picture, session), goals.get("write"))
    print(f"load average at the end: {load_average()}")


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} PROGRAM")
    if not e2e.in_session(sys.argv[1], figures):
        sys.exit(1)


main()
