#!/usr/bin/python3
"""A stand-in for the program, for checking the harness and the test scripts before the program
exists: run a test script with this file as the program path. It shows what the tests look for
(title, sizes, menu, the launch page of dist/ moving on to the test console, one instance per
user, the URL-scheme registration), built on GTK's own single-instance support. It is not the program."""

import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, Gio, GLib, Gtk, WebKit2  # noqa: E402

CONSOLE_ORIGIN = "https://console.tolvan.test"
SCHEME = "tolvansupport"

DIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "dist")
CONTENT_TYPES = {".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                 ".png": "image/png"}


def serve_asset(request):
    """Serves the launch page of dist/, with the test console origin filled in."""
    path = os.path.normpath(os.path.join(DIST, request.get_path().lstrip("/")))
    try:
        with open(path, "rb") as f:
            data = f.read().replace(b"@TOLVAN_CONSOLE_ORIGIN@", CONSOLE_ORIGIN.encode())
    except OSError as error:
        request.finish_error(GLib.Error.new_literal(Gio.io_error_quark(), str(error), 1))
        return
    content_type = CONTENT_TYPES.get(os.path.splitext(path)[1], "application/octet-stream")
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
        view.load_uri("app://Embedded/index.html")
        self.window.show_all()

    def do_command_line(self, command_line):
        if command_line.get_is_remote():
            self.window.deiconify()
            self.window.present_with_time(Gdk.CURRENT_TIME)
        return 0


if __name__ == "__main__":
    sys.exit(StandIn().run(sys.argv))
