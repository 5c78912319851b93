"""A page that merely runs on localhost is not one of the embedded pages: an http://localhost page
(at the default port and at another) gets no native information and is refused what embedded pages
may call, while the console still gets its native information. Every page's framework object
holds the invoke function alone."""

import os
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import e2e  # noqa: E402
from bridge_pages import LOCAL_REPORT_SCRIPT, not_allowed, probe_page  # noqa: E402

REPORT_TIMEOUT = 60  # seconds; the first page waits for the program's start on a loaded machine
PORTS = (80, 8080)

# event.emit is granted to the embedded pages only.
PROBE = """return {globals: globalsSeen(), emit: await invoke('event.emit', {event: 'x'}),
                  api: Object.getOwnPropertyNames(window.__FW__)};"""


def serve_plain_http(port, body):
    """Serves body for every path over plain HTTP on 127.0.0.1:port, in the background."""
    class Handler(BaseHTTPRequestHandler):
        def do_GET(self):
            data = body.encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def test(session):
    servers = []
    try:
        for port, following in zip(PORTS, PORTS[1:] + (None,)):
            next_url = following and f"http://localhost:{following}/"
            servers.append(serve_plain_http(port, probe_page(
                f"localhost-{port}", PROBE, next_url, report_script=LOCAL_REPORT_SCRIPT)))
        first = f"http://localhost:{PORTS[0]}/"
        session.server.route(e2e.CONSOLE_HOST, "/", probe_page("console", PROBE, first))
        session.launch()

        console = session.server.wait_for_report("console", REPORT_TIMEOUT)
        assert console["globals"]["nativeType"] == "object", console
        assert console["api"] == ["invoke"], console
        for port in PORTS:
            seen = session.server.wait_for_report(f"localhost-{port}", REPORT_TIMEOUT)
            assert seen["href"] == f"http://localhost{'' if port == 80 else f':{port}'}/", seen
            assert seen["globals"]["nativeType"] == "undefined", seen
            assert seen["emit"] == {"state": "rejected", "error": not_allowed("event.emit")}, seen
            assert seen["api"] == ["invoke"], seen
    finally:
        for server in servers:
            server.shutdown()


e2e.run(test)
