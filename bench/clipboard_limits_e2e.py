"""Figures of the clipboard's refusals of oversized and hostile images, measured in one sandbox
run (see clipboard_limits_figures): for each case the time from the page's call to its rejection
and the peak memory that the call adds to the program (VmHWM reset through clear_refs, against
VmRSS before).

- read(): a 20000x20000 PNG that xclip holds (1.6 GB of RGBA pixels, a 1.6 MB file);
- write(): the 41-byte PNG whose tEXt chunk header announces 2 GiB, the same with zTXt, iTXt and
  sPLT, and a 1 MiB zTXt chunk that inflates to 1 GiB.

usage: clipboard_limits_e2e.py PROGRAM
Figures only: nothing is asserted but that each call is refused.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e", "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402
import program  # noqa: E402

TIMED_CALL = """
const started = performance.now();
const outcome = await settle(%s);
return Object.assign(outcome, {ms: performance.now() - started});
"""


def measured(driver, pid, call):
    """(outcome with its time in ms, resident MiB before, peak MiB during) of one call."""
    before = program.status_kib(pid, "VmRSS")
    program.reset_peak_memory(pid)
    outcome = driver.run(TIMED_CALL % call)
    return outcome, before / 1024, program.status_kib(pid, "VmHWM") / 1024


def write_call(png):
    payload = clip.js(clip.b64(png))
    return f"window.__TOLVAN_SUPPORT_CLIPBOARD__.write({{kind: 'image', png: {payload}}})"


def figures(session):
    driver = clip.start_on_page(session)
    pid = session.launched[0].pid
    small = clip.png_file(2, 2, bytes(16))
    warm, idle, _ = measured(driver, pid, write_call(small))  # the first write warms up
    assert warm["resolved"], warm
    cases = []
    with clip.Xclip(clip.blank_png(20000, 20000), "image/png"):
        cases.append(("read() of a 20000x20000 PNG",
                      measured(driver, pid, "window.__TOLVAN_SUPPORT_CLIPBOARD__.read()")))
    for kind in (b"tEXt", b"zTXt", b"iTXt", b"sPLT"):
        png = clip.png_with_chunk(kind)
        cases.append((f"write() of {len(png)} bytes, {kind.decode()} announcing 2 GiB",
                      measured(driver, pid, write_call(png))))
    bomb = clip.png_with_chunk(b"zTXt", clip.ztxt_bomb(1 << 30))
    cases.append((f"write() of {len(bomb)} bytes, zTXt inflating to 1 GiB",
                  measured(driver, pid, write_call(bomb))))

    print(f"program resident before a first small write: {idle:.0f} MiB")
    print(f"{'case':<48} {'ms':>7} {'peak MiB (added)':>17}  rejection")
    for name, (outcome, before, peak) in cases:
        assert not outcome["resolved"], (name, outcome)
        print(f"{name:<48} {outcome['ms']:7.0f} {peak:8.0f} (+{peak - before:4.0f})  "
              f"{outcome['error']}")


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} PROGRAM")
    if not e2e.in_session(sys.argv[1], figures):
        sys.exit(1)


main()
