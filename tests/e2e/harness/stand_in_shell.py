#!/usr/bin/python3
"""A stand-in for the program, for checking the harness and the test scripts before the program
exists: run a test script with this file as the program path. It shows what the tests look for
(title, sizes, menu, a launch page that moves on to the test console, one instance per user, the
URL-scheme registration), built on GTK's own single-instance support. It is not the program."""

import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, Gio, GLib, Gtk, WebKit2  # noqa: E402

CONSOLE_ORIGIN = "https://console.tolvan.test"
SCHEME = "tolvansupport"

BADGE = """<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">
<path d="M256 24 L464 96 V248 C464 368 376 448 256 492 C136 448 48 368 48 248 V96 Z" fill="#071936"/>
<path d="M256 62 L428 122 V248 C428 350 354 418 256 456 C158 418 84 350 84 248 V122 Z" fill="#fff"/>
<path d="M256 92 L400 142 V248 C400 334 338 392 256 424 Z" fill="#c4161c"/>
</svg>"""

STYLES = """
:root { color-scheme: light; font-family: Inter, ui-sans-serif, system-ui, sans-serif;
        background: #f4f7fb; color: #071936; }
* { box-sizing: border-box; }
body { min-width: 320px; min-height: 100vh; margin: 0; display: grid; place-items: center;
       background: linear-gradient(180deg, rgba(7, 25, 54, 0.04), transparent 38%), #f4f7fb; }
.launch-shell { width: min(100%, 520px); min-height: 100vh; padding: 22px 18px 24px; display: grid;
                place-content: center; place-items: center; gap: 12px; text-align: center; }
.brand-mark { width: clamp(88px, 24vw, 124px); height: clamp(88px, 24vw, 124px); margin-bottom: 6px;
              object-fit: contain; filter: drop-shadow(0 14px 20px rgba(7, 25, 54, 0.16)); }
.eyebrow { margin: 0; color: #c4161c; font-size: 12px; font-weight: 800; letter-spacing: 0.08em;
           text-transform: uppercase; }
h1 { margin: 0; font-size: clamp(30px, 8vw, 46px); line-height: 1.04; letter-spacing: -0.025em; }
.launch-status { margin: 0; color: #516079; font-size: 15px; line-height: 1.5; }
"""

INDEX = """<!doctype html><html lang="en"><head><meta charset="utf-8">
<title>Tolvan Support Technician</title><link rel="stylesheet" href="./styles.css"></head>
<body><main class="launch-shell"><img class="brand-mark" src="./assets/badge.svg" alt="">
<p class="eyebrow">Tolvan Support Technician</p><h1>Opening technician workspace</h1>
<p class="launch-status" aria-live="polite">Resuming your secure workspace session\u2026</p></main>
<script src="./main.js"></script></body></html>"""

ASSETS = {
    "/index.html": ("text/html", INDEX),
    "/styles.css": ("text/css", STYLES),
    "/main.js": ("text/javascript", f"location.replace({CONSOLE_ORIGIN!r});"),
    "/assets/badge.svg": ("image/svg+xml", BADGE),
}


def serve_asset(request):
    content_type, text = ASSETS.get(request.get_path(), ("text/plain", None))
    if text is None:
        request.finish_error(GLib.Error.new_literal(Gio.io_error_quark(), "not found", 1))
        return
    data = text.encode()
    request.finish(Gio.MemoryInputStream.new_from_data(data), len(data), content_type)


def register_scheme():
    program = os.path.abspath(sys.argv[0])
    folder = os.path.join(GLib.get_user_data_dir(), "applications")
    entry = os.path.join(folder, "tolvan-support-stand-in.desktop")
    try:
        os.makedirs(folder, exist_ok=True)
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Tolvan Support\n"
                    f"Exec={program} %u\nNoDisplay=true\nMimeType=x-scheme-handler/{SCHEME};\n")
        Gio.DesktopAppInfo.new_from_filename(entry).set_as_default_for_type(
            f"x-scheme-handler/{SCHEME}")
    except (OSError, GLib.Error) as error:
        sys.stderr.write(f"Could not register Tolvan Support deep-link scheme: {error}\n")


def build_menu_bar():
    bar = Gtk.MenuBar()
    for label, items in [("File", ["Quit"]), ("Edit", ["Copy", "Paste"]), ("Window", ["Minimize"]),
                         ("Help", ["About"]), ("Software Updates", ["Check for Updates\u2026"])]:
        top = Gtk.MenuItem(label=label)
        menu = Gtk.Menu()
        for item in items:
            menu.append(Gtk.MenuItem(label=item))
        top.set_submenu(menu)
        bar.append(top)
    return bar


class StandIn(Gtk.Application):
    def __init__(self):
        super().__init__(application_id="com.orvenic.tolvansupport.standin",
                         flags=Gio.ApplicationFlags.HANDLES_COMMAND_LINE)
        self.window = None

    def do_startup(self):
        Gtk.Application.do_startup(self)
        register_scheme()
        WebKit2.WebContext.get_default().register_uri_scheme("app", serve_asset)
        self.window = Gtk.ApplicationWindow(application=self, title="Tolvan Support Technician")
        self.window.connect("destroy", lambda _: os._exit(0))
        self.window.set_default_size(1280, 860)
        hints = Gdk.Geometry()
        hints.min_width, hints.min_height = 390, 720
        self.window.set_geometry_hints(None, hints, Gdk.WindowHints.MIN_SIZE)
        view = WebKit2.WebView()
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        box.pack_start(build_menu_bar(), False, False, 0)
        box.pack_start(view, True, True, 0)
        self.window.add(box)
        view.load_uri("app://localhost/index.html")
        self.window.show_all()

    def do_command_line(self, command_line):
        if command_line.get_is_remote():
            self.window.deiconify()
            self.window.present_with_time(Gdk.CURRENT_TIME)
        return 0


if __name__ == "__main__":
    sys.exit(StandIn().run(sys.argv))
