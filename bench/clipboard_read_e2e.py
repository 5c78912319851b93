"""Figures of a clipboard image read, measured in one sandbox run (see clipboard_read_figures):

- the console page's read() of a screenshot-like 3840x2160 image that xclip holds, end to end
  in the page (median of 10, after one read to warm up);
- the peak memory that a 4096x4096 read adds to the program (VmHWM reset through clear_refs,
  against VmRSS before), for the first read and five more (does it come back?), and the same for
  the web process;
- the stages of the same 3840x2160 read, from bench_clipboard_read on the same display and file;
  the bridge (the page's call to the command and the answer's way back) as the page's time less
  the read job and the payload's JSON.

usage: clipboard_read_e2e.py PROGRAM BENCH_CLIPBOARD_READ
Figures only: nothing is asserted but that each read gives an image.
"""

import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e", "harness"))
import clipboard_support as clip  # noqa: E402
import e2e  # noqa: E402
import program  # noqa: E402

GOAL_MS = 400
RUNS = 10
MEMORY_READS = 6

# One read as the page sees it: the time from the call to the resolved value, and its size.
TIMED_READS = """
const times = [];
let length = 0;
for (let i = 0; i < %d; i++) {
  const started = performance.now();
  const payload = await window.__TOLVAN_SUPPORT_CLIPBOARD__.read();
  times.push(performance.now() - started);
  if (payload.kind !== 'image') throw new Error('read gave ' + payload.kind);
  length = payload.png.length;
}
return {times, length};
"""


def png_file(folder, name, width, height):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(clip.png_file(width, height, clip.screenshot_like(width, height), clip.RGB, 6))
    return path


def memory_of_read(driver, pids):
    """Per process: (resident before, peak during, resident after) in MiB of one read."""
    before = {}
    for pid in pids:
        before[pid] = program.status_kib(pid, "VmRSS")
        program.reset_peak_memory(pid)
    driver.run(TIMED_READS % 1)
    return {pid: (before[pid] / 1024, program.status_kib(pid, "VmHWM") / 1024,
                  program.status_kib(pid, "VmRSS") / 1024) for pid in pids}


def bench_medians(bench, png_path, out):
    subprocess.run([bench, "--benchmark_out=" + out, "--benchmark_out_format=json"], check=True,
                   env=dict(os.environ, TOLVAN_BENCH_CLIPBOARD_PNG=png_path),
                   stdout=subprocess.DEVNULL)
    with open(out) as f:
        results = json.load(f)["benchmarks"]
    return {r["run_name"].split("/")[0][3:]: r["real_time"] for r in results
            if r.get("aggregate_name") == "median"}


def figures(session, bench):
    folder = os.environ["E2E_SANDBOX_DIR"]
    uhd = png_file(folder, "uhd.png", 3840, 2160)
    sixteen = png_file(folder, "16mp.png", 4096, 4096)
    driver = clip.start_on_page(session)
    launched = session.launched[0]

    with clip.Xclip(open(sixteen, "rb").read(), "image/png"):
        pids = [launched.pid] + program.processes_named("WebKitWebProcess")
        memory = [memory_of_read(driver, pids) for _ in range(MEMORY_READS)]
    with clip.Xclip(open(uhd, "rb").read(), "image/png"):
        warm = driver.run(TIMED_READS % 1)
        timed = driver.run(TIMED_READS % RUNS)
    launched.stop()
    stages = bench_medians(bench, uhd, os.path.join(folder, "bench.json"))

    page_ms = statistics.median(timed["times"])
    print(f"3840x2160 screenshot-like (PNG from xclip {os.path.getsize(uhd)} bytes, "
          f"Base64 to the page {timed['length']} bytes)")
    print(f"  page read() end to end: median {page_ms:.0f} ms of {RUNS} "
          f"(min {min(timed['times']):.0f}, max {max(timed['times']):.0f}; "
          f"first read {warm['times'][0]:.0f} ms); goal < {GOAL_MS} ms: "
          f"{'met' if page_ms < GOAL_MS else 'NOT met'}")
    print("  stages (bench_clipboard_read, medians of 10):")
    transfer, get_image = stages["Transfer"], stages["GetImage"]
    rows = [
        ("clipboard transfer (X selection of the PNG)", transfer),
        ("RGBA conversion (get image less the transfer)", get_image - transfer),
        ("PNG encode", stages["EncodePng"]),
        ("Base64", stages["Base64"]),
        ("payload JSON", stages["SerializePayload"]),
        ("read job (all but the JSON)", stages["ReadJob"]),
        ("bridge (page time less read job and JSON)",
         page_ms - stages["ReadJob"] - stages["SerializePayload"]),
    ]
    for name, ms in rows:
        print(f"    {name:<46} {ms:8.1f} ms")
    print(f"4096x4096 screenshot-like (PNG from xclip {os.path.getsize(sixteen)} bytes), MiB:")
    for pid in pids:
        name = "program" if pid == launched.pid else f"web process {pid}"
        print(f"  {name}: resident before the read, peak during it (added), resident after")
        for number, seen in enumerate(memory, 1):
            rss, peak, after = seen[pid]
            print(f"    read {number}: {rss:5.0f} {peak:5.0f} (+{peak - rss:3.0f}) {after:5.0f}")


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} PROGRAM BENCH_CLIPBOARD_READ")
    bench_program = os.path.abspath(sys.argv[2])
    if not e2e.in_session(sys.argv[1], lambda session: figures(session, bench_program)):
        sys.exit(1)


main()
