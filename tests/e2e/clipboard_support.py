"""What the clipboard tests share: PNG files written and read with zlib (and checked against
libpng's pixels when big), SVG and BMP files, xclip as the other party on the CLIPBOARD selection
(harness/clipboard_owner.py is the other), and a console page that runs the test's steps one
after another.

Not a test itself (it has no e2e.run).
"""

import base64
import json
import os
import struct
import subprocess
import tempfile
import zlib

import pages
import png_pixels
from waiting import wait_until
from xselection import clipboard_owner

PEER_TIMEOUT = 20  # seconds for xclip to take or give the selection on a loaded machine
STEP_TIMEOUT = 60  # seconds for a page step, generous for a loaded machine

# PNG files.

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
RGB, RGBA = 2, 6  # colour types


def _chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_file(width, height, pixels, colour_type=RGBA, level=6):
    """A PNG file of 8-bit pixels (RGB or RGBA, rows top to bottom), rows unfiltered."""
    channels = 4 if colour_type == RGBA else 3
    stride = width * channels
    assert len(pixels) == stride * height
    raw = b"".join(b"\0" + pixels[y * stride:(y + 1) * stride] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (PNG_SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(raw, level))
            + _chunk(b"IEND", b""))


def zlib_of_zeros(size):
    """The zlib stream of size zero bytes (at least 1 MiB), made in a moment whatever the size:
    once the compressor's window holds only zeros, every further MiB of them compresses to the
    same bytes, which are repeated."""
    piece = 1 << 20
    z = zlib.compressobj(9)
    first = z.compress(bytes(piece)) + z.flush(zlib.Z_SYNC_FLUSH)
    repeated = z.compress(bytes(piece)) + z.flush(zlib.Z_SYNC_FLUSH)
    whole, rest = divmod(size - piece, piece)
    last = z.compress(bytes(rest)) + z.flush()
    # Adler-32 of zeros: 1 in the low half, the count modulo 65521 in the high one.
    return first + repeated * whole + last[:-4] + struct.pack(">I", (size % 65521) << 16 | 1)


def blank_png(width, height):
    """A PNG file of width x height transparent black pixels: all of its rows are zero bytes."""
    header = struct.pack(">IIBBBBB", width, height, 8, RGBA, 0, 0, 0)
    stream = zlib_of_zeros(height * (width * 4 + 1))
    return PNG_SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", stream) + _chunk(b"IEND", b"")


def png_with_chunk(kind, data=None):
    """A 1 x 1 RGBA header followed by one chunk: with data, a whole chunk; without, only a chunk
    header that announces 0x7fffffff bytes, and nothing after it."""
    header = struct.pack(">IIBBBBB", 1, 1, 8, RGBA, 0, 0, 0)
    start = PNG_SIGNATURE + _chunk(b"IHDR", header)
    if data is None:
        return start + struct.pack(">I", 0x7FFFFFFF) + kind
    return start + _chunk(kind, data)


def ztxt_bomb(inflated):
    """The data of a zTXt chunk whose text inflates to inflated zero bytes."""
    return b"bomb\0\0" + zlib_of_zeros(inflated)


class Png:
    """A decoded PNG file of 8-bit RGB or RGBA, not interlaced: enough for what the clipboard
    programs here write."""

    def __init__(self, data):
        if data[:8] != PNG_SIGNATURE:
            raise ValueError(f"not a PNG file: {data[:16]!r}")
        self.chunks = []  # chunk types in file order
        compressed = b""
        at = 8
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
            if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
                raise ValueError(f"bad CRC in chunk {kind!r}")
            self.chunks.append(kind.decode("ascii"))
            if kind == b"IHDR":
                (self.width, self.height, self.bit_depth, self.colour_type, _, _,
                 interlace) = struct.unpack(">IIBBBBB", body)
                if self.bit_depth != 8 or self.colour_type not in (RGB, RGBA) or interlace:
                    raise ValueError(f"unsupported PNG: depth {self.bit_depth}, colour type "
                                     f"{self.colour_type}, interlace {interlace}")
            elif kind == b"IDAT":
                compressed += body
            at += 12 + length
        self.rgba = self._unfilter(zlib.decompress(compressed))

    def _unfilter(self, raw):
        channels = 4 if self.colour_type == RGBA else 3
        stride = self.width * channels
        prior = bytearray(stride)
        rows = []
        for y in range(self.height):
            start = y * (stride + 1)
            kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
            _unfilter_row(kind, line, prior, channels)
            rows.append(bytes(line))
            prior = line
        pixels = b"".join(rows)
        if channels == 4:
            return pixels
        out = bytearray(b"\xff" * (self.width * self.height * 4))
        for c in range(3):
            out[c::4] = pixels[c::3]
        return bytes(out)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def _unfilter_row(kind, line, prior, bpp):
    if kind == 0:
        return
    if kind == 2:  # Up: whole row at once
        line[:] = bytes((x + p) & 0xFF for x, p in zip(line, prior))
        return
    for i in range(len(line)):
        a = line[i - bpp] if i >= bpp else 0
        b = prior[i]
        c = prior[i - bpp] if i >= bpp else 0
        if kind == 1:
            line[i] = (line[i] + a) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + (a + b) // 2) & 0xFF
        elif kind == 4:
            line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
        else:
            raise ValueError(f"unknown filter type {kind}")


def rgba_pattern(width, height):
    """A picture with every kind of alpha: colour and alpha change along both axes."""
    out = bytearray(width * height * 4)
    for y in range(height):
        for x in range(width):
            at = 4 * (y * width + x)
            out[at:at + 4] = bytes(((x * 7) & 0xFF, (y * 11) & 0xFF, (x * y) & 0xFF,
                                    (x + 3 * y) & 0xFF))
    return bytes(out)


def rgb_of(rgba):
    """The RGB channels of RGBA pixels."""
    out = bytearray(len(rgba) // 4 * 3)
    for c in range(3):
        out[c::3] = rgba[c::4]
    return bytes(out)


def screenshot_like(width, height):
    """An opaque RGB picture like a desktop screenshot: a gradient background, windows with title
    bars and rows of small glyph-like marks, and a noisy photo-like patch. Built row by row."""
    rnd = _Random(7)
    # Dark marks on the light ground of the windows, about a fifth of the pixels.
    glyphs = b"".join(b"\xc0\xc0\xc0" if rnd.byte() < 56 else b"\0\0\0" for _ in range(1024))
    photo = bytes(rnd.byte() for _ in range(3 * 1024 * 8))
    windows = [(width * i // 7, height * j // 5, width // 3, height // 3)
               for i, j in ((0, 0), (2, 1), (4, 2), (1, 3))]
    text_rows = {}  # (phase, width) -> a row of marks

    def text_row(phase, w):
        if (phase, w) not in text_rows:
            marks = (glyphs[3 * phase:] + glyphs) * (3 * w // len(glyphs) + 2)
            text_rows[phase, w] = bytes(0xF4 ^ m for m in marks[:3 * w])
        return text_rows[phase, w]

    rows = []
    for y in range(height):
        shade = 40 + 120 * y // height
        row = bytearray(bytes((shade // 2, shade // 2 + 20, shade)) * width)
        for left, top, w, h in windows:
            if not top <= y < top + h:
                continue
            right = min(width, left + w)
            if y < top + 28:
                row[3 * left:3 * right] = b"\x30\x50\x90" * (right - left)
            elif 4 <= (y - top - 28) % 18 < 14:
                row[3 * left:3 * right] = text_row((y * 37) % 341, right - left)
            else:
                row[3 * left:3 * right] = b"\xf4" * (3 * (right - left))
        if height // 2 <= y < height // 2 + height // 5:
            left, w = width * 3 // 5, width // 4
            offset = (y * 3 * 97) % (len(photo) - 3 * w)
            row[3 * left:3 * (left + w)] = photo[offset:offset + 3 * w]
        rows.append(bytes(row))
    return b"".join(rows)


class _Random:
    """A small deterministic generator (xorshift), so that the pictures are the same every run."""

    def __init__(self, seed):
        self.state = seed

    def byte(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x & 0xFF


def b64(data):
    return base64.b64encode(data).decode("ascii")


# The other party on the clipboard.

class Xclip:
    """xclip holding CLIPBOARD with data under target, in the foreground (so that it can be
    stopped and continued) until stop()."""

    def __init__(self, data, target="UTF8_STRING"):
        folder = os.environ.get("E2E_SANDBOX_DIR") or tempfile.gettempdir()
        with tempfile.NamedTemporaryFile(dir=folder, prefix="clipboard-", delete=False) as f:
            f.write(data)
            self.path = f.name
        before = clipboard_owner()
        self.process = subprocess.Popen(
            ["xclip", "-selection", "clipboard", "-t", target, "-i", "-quiet", self.path],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_until(lambda: clipboard_owner() not in (0, before) or
                          self.process.poll() is not None, PEER_TIMEOUT):
            raise TimeoutError(f"xclip did not take the clipboard within {PEER_TIMEOUT} s")
        if self.process.poll() is not None:
            raise RuntimeError(f"xclip ended with {self.process.returncode}")

    def pause(self):
        self.process.send_signal(19)  # SIGSTOP: it stops answering

    def resume(self):
        self.process.send_signal(18)  # SIGCONT

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.unlink(self.path)
        wait_until(lambda: clipboard_owner() == 0, PEER_TIMEOUT)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def xclip_output(target="UTF8_STRING"):
    """The clipboard's contents under target, as xclip reads them."""
    return subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"], check=True,
                          capture_output=True, timeout=PEER_TIMEOUT).stdout


# A page that runs the test's steps.

# The page asks its own origin for step n at /__step/<n> until the test has put it there, runs it
# as the body of an async function, reports {ok, value} or {ok: false, error} as "step-<n>", and
# goes on with step n + 1. The first step number comes from the query parameter e2e-step (1 when
# there is none), so that a step can move the window to another driver page with goto(url), where
# the next step runs. settle(promise) gives {resolved: true, value} or {resolved: false, error}
# (the rejection as it is).
DRIVER = pages.page("""
let stepNumber = Number(new URLSearchParams(location.search).get('e2e-step') || '1');
const settle = (promise) => promise.then((value) => ({resolved: true, value}),
                                         (error) => ({resolved: false, error}));
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const upload = (name, text) => fetch('/__upload/' + name, {method: 'POST', body: text});
const goto = (url) => {
  const target = new URL(url, location.href);
  target.searchParams.set('e2e-step', String(stepNumber + 1));
  location.href = target.href;
};
const AsyncFunction = (async () => {}).constructor;
(async () => {
  for (;; stepNumber++) {
    let response;
    for (;;) {
      response = await fetch('/__step/' + stepNumber, {cache: 'no-store'});
      if (response.ok) break;
      await pause(50);
    }
    const body = await response.text();
    let outcome;
    try {
      outcome = {ok: true, value: await new AsyncFunction(body)()};
    } catch (error) {
      outcome = {ok: false, error: String(error && error.stack || error)};
    }
    await report('step-' + stepNumber, Object.assign({href: location.href}, outcome));
  }
})();
""", "Test console session")

SESSION_PATH = "/session/clipboard"
UPLOAD_PATH = "/__upload/"

# A read that gives what settle() gives, and the times (Date.now()) of the call and of its answer;
# the Base64 of an image goes by upload().
SETTLED_READ = """
const started = Date.now();
const outcome = await settle(window.__TOLVAN_SUPPORT_CLIPBOARD__.read());
const ended = Date.now();
if (outcome.resolved && outcome.value && outcome.value.kind === 'image') {
  await upload(%s, outcome.value.png);
  outcome.value = {keys: Object.keys(outcome.value)};
}
return Object.assign(outcome, {started, ended});
"""


class Driver:
    """Runs steps on the driver pages of session.server; every host in hosts serves them."""

    def __init__(self, session, hosts=("console.tolvan.test",)):
        self.session = session
        self.hosts = hosts
        self.steps = 0
        self.read_times = None

    def serve(self, host, path, **response):
        """Serves the driver page at host and path; response holds further fields of the
        server's Response (port, delay, ...)."""
        self.session.server.route(host, path, DRIVER, **response)

    def run(self, body, timeout=STEP_TIMEOUT):
        """Runs body (a JavaScript async function body) as the next step; gives its value, or
        raises AssertionError with the page's error."""
        name = self._next(body)
        outcome = self.session.server.wait_for_report(name, timeout)
        if not outcome.get("ok"):
            raise AssertionError(f"{name} failed on {outcome.get('href')}: {outcome.get('error')}")
        return outcome.get("value")

    def read(self, timeout=STEP_TIMEOUT):
        """The page's clipboard read, settled: {"resolved": True, "value": the payload} or
        {"resolved": False, "error": the rejection}. The times of the call and of its answer (ms
        since 1970, the page's clock) are kept in self.read_times."""
        name = f"read-{self.steps + 1}"
        outcome = self.run(SETTLED_READ % js(name), timeout)
        self.read_times = outcome.pop("started"), outcome.pop("ended")
        if outcome.get("resolved") and "keys" in (outcome["value"] or {}):
            keys = outcome["value"]["keys"]
            assert keys == ["kind", "png"], f"an image payload with the keys {keys}"
            request = self.session.server.wait_for_request(None, UPLOAD_PATH + name, timeout)
            outcome["value"] = {"kind": "image", "png": request.body.decode("ascii")}
        return outcome

    def go(self, url):
        """Moves the window to the driver page at url (served with serve()), where the next step
        runs."""
        self._next(f"goto({js(url)}); await new Promise(() => {{}});")

    def _next(self, body):
        self.steps += 1
        for host in self.hosts:
            self.session.server.route(host, f"/__step/{self.steps}", body,
                                      content_type="text/javascript")
        return f"step-{self.steps}"


def start_on_page(session, path=SESSION_PATH, hosts=("console.tolvan.test",)):
    """Launches the program onto the driver page at path of the console (the console root
    redirects there) and gives the driver of its steps, which serves them on hosts."""
    from e2e import CONSOLE_HOST
    driver = Driver(session, hosts)
    if path != "/":
        session.server.route(CONSOLE_HOST, "/", b"", status=302, headers={"Location": path})
    driver.serve(CONSOLE_HOST, path)
    session.launch_and_wait_for_window()
    return driver


def js(value):
    """value as a JavaScript literal."""
    return json.dumps(value)


# Images that are not PNG files.

# A small drawing (300 bytes), and blurred rectangles on a 4096 x 4096 canvas that a renderer
# would have to draw at full size: neither is an image the clipboard reads.
SVG = (b'<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200">'
       b'<rect width="300" height="200" fill="#f4f4f4"/><circle cx="80" cy="100" r="60" '
       b'fill="#3050a0"/><path d="M170 40h100v120H170z" fill="#c03030" stroke="#202020" '
       b'stroke-width="6"/><text x="20" y="190" font-size="14">clip</text></svg>')
BLURRED_SVG = (b'<svg xmlns="http://www.w3.org/2000/svg" width="4096" height="4096"><filter '
               b'id="b"><feGaussianBlur stdDeviation="80"/></filter><g filter="url(#b)"><rect '
               b'x="300" y="400" width="2500" height="1800" fill="#c33"/><rect x="1500" y="2000" '
               b'width="2300" height="1700" fill="#36c" opacity=".7"/></g></svg>')


def bmp_file(width, height, rgb):
    """A BMP file (BITMAPINFOHEADER, 24 bits per pixel, rows bottom to top) of RGB pixels given
    top to bottom."""
    stride = (3 * width + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = bytearray(rgb[3 * width * y:3 * width * (y + 1)])
        row[0::3], row[2::3] = row[2::3], row[0::3]  # B, G, R
        rows.append(bytes(row) + bytes(stride - 3 * width))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + \
        info + pixels


def page_image(got):
    """(width, height, RGBA pixels) of the PNG in an image payload that a page read, decoded by
    libpng; AssertionError when the payload is not an image in padded standard Base64."""
    assert isinstance(got, dict) and got.get("kind") == "image", f"not an image: {str(got)[:200]}"
    png = base64.b64decode(got["png"], validate=True)
    assert b64(png) == got["png"], "not padded standard Base64"
    return png_pixels.decode(png)


def assert_pixels(got, width, height, rgba, what):
    """got (an image payload) holds exactly the pixels rgba of width x height."""
    got_width, got_height, pixels = page_image(got)
    assert (got_width, got_height) == (width, height), \
        f"{what}: {got_width}x{got_height} instead of {width}x{height}"
    difference = png_pixels.first_difference(pixels, rgba, width)
    assert difference is None, f"{what}: {difference}"


def check_each(cases, check):
    """Runs check(case) for every case, each whatever the others gave, and raises one
    AssertionError naming every case that failed, so that one run shows them all."""
    failed = []
    for case in cases:
        try:
            check(case)
        except AssertionError as error:
            print(f"FAILED {case[0]}: {error}")
            failed.append(f"{case[0]}: {error}")
    assert not failed, f"{len(failed)} of {len(cases)} cases failed:\n  " + "\n  ".join(failed)
