"""Loopback HTTPS test server: serves pages per host and path, and collects what pages report.

A page reports by POSTing a JSON object with a "kind" member to /__report on its own origin
(see pages.REPORT_SCRIPT); the test then waits for it with wait_for_report(kind, timeout).
"""

import json
import os
import ssl
import sys
import threading
import time
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

REPORT_PATH = "/__report"


@dataclass
class Response:
    body: bytes
    content_type: str = "text/html; charset=utf-8"
    status: int = 200
    headers: dict = field(default_factory=dict)
    delay: float = 0.0  # seconds to hold the response back


@dataclass
class Request:
    host: str
    port: int
    method: str
    path: str  # with the query
    headers: dict
    body: bytes
    time: float


class TestServer:
    """Serves Response objects by host, port and path on 127.0.0.1 at the given ports."""

    def __init__(self, ports=(443,), certificate=None):
        self._ports = ports
        # (certificate file, key file) in PEM; by default the sandbox's certificate of every test
        # host, signed by its test CA.
        self._certificate = certificate
        self._routes = {}
        self._host_handlers = {}
        self._requests = []
        self._reports = []
        self._taken = {}  # kind -> number of reports of that kind already handed out
        self._changed = threading.Condition()
        self._servers = []

    def route(self, host, path, body, port=None, **response):
        """Serves body for host and path (the query left out) on port, or on every port when port
        is None; response holds further Response fields."""
        if isinstance(body, str):
            body = body.encode()
        self._routes[(host, port, path)] = Response(body, **response)

    def serve_host(self, host, handler):
        """Hands every request for host to handler(request, connection) instead of the routes:
        request is the recorded Request, connection the BaseHTTPRequestHandler that writes the
        answer (see release_service.py)."""
        self._host_handlers[host] = handler

    def start(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*(self._certificate
                                  or (os.environ["E2E_SERVER_CERT"], os.environ["E2E_SERVER_KEY"])))
        for port in self._ports:
            server = _TLSServer(("127.0.0.1", port), _handler_for(self), context)
            threading.Thread(target=server.serve_forever, daemon=True).start()
            self._servers.append(server)
        return self

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # What the server has seen.

    def requests(self, host=None, path=None):
        with self._changed:
            return [r for r in self._requests if _matches(r, host, path)]

    def wait_for_request(self, host, path, timeout):
        """The first request for host and path (query included when path has one)."""
        found = self._wait(lambda: self.requests(host, path), timeout)
        if not found:
            raise TimeoutError(f"no request for https://{host}{path} within {timeout} s; "
                               f"seen: {self._seen_requests()}")
        return found[0]

    def reports(self, kind=None):
        with self._changed:
            return [r for r in self._reports if kind is None or r.get("kind") == kind]

    def wait_for_report(self, kind, timeout):
        """The oldest report of this kind not handed out before."""
        def next_report():
            of_kind = self.reports(kind)
            taken = self._taken.get(kind, 0)
            return of_kind[taken] if len(of_kind) > taken else None

        report = self._wait(next_report, timeout)
        if report is None:
            raise TimeoutError(f"no report {kind!r} within {timeout} s; reports: {self.reports()}; "
                               f"requests: {self._seen_requests()}")
        self._taken[kind] = self._taken.get(kind, 0) + 1
        return report

    def _wait(self, probe, timeout):
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                found = probe()
                remaining = deadline - time.monotonic()
                if found or remaining <= 0:
                    return found
                self._changed.wait(remaining)

    def _seen_requests(self):
        return [f"{r.method} {r.host}:{r.port}{r.path}" for r in self.requests()]

    # Called from the server threads.

    def _record(self, request):
        with self._changed:
            self._requests.append(request)
            if request.method == "POST" and request.path == REPORT_PATH:
                report = json.loads(request.body or b"{}")
                report["origin_host"] = request.host
                report["received"] = request.time  # time.monotonic() of its arrival
                self._reports.append(report)
            self._changed.notify_all()

    def _response_for(self, request):
        if request.path == REPORT_PATH:
            return Response(b"", status=204)
        path = request.path.split("?", 1)[0]
        return (self._routes.get((request.host, request.port, path))
                or self._routes.get((request.host, None, path))
                or Response(b"not found", "text/plain", status=404))


def _matches(request, host, path):
    if host is not None and request.host != host:
        return False
    if path is None:
        return True
    return request.path == path if "?" in path else request.path.split("?", 1)[0] == path


class _TLSServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, handler, context):
        self._context = context
        super().__init__(address, handler)

    def finish_request(self, request, client_address):
        # The TLS handshake happens on the request's own thread, so a slow client never holds up
        # the others.
        try:
            tls = self._context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            print(f"test server: TLS handshake with {client_address} failed: {error}",
                  file=sys.stderr)
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            tls.close()


def _handler_for(server):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            self._serve()

        def do_POST(self):
            self._serve()

        def _serve(self):
            length = int(self.headers.get("Content-Length") or 0)
            host = (self.headers.get("Host") or "").rsplit(":", 1)[0]
            request = Request(host, self.server.server_address[1], self.command, self.path,
                              dict(self.headers), self.rfile.read(length), time.monotonic())
            server._record(request)
            handler = server._host_handlers.get(host)
            if handler is not None:
                handler(request, self)
                return
            response = server._response_for(request)
            if response.delay:
                time.sleep(response.delay)
            self.send_response(response.status)
            self.send_header("Content-Type", response.content_type)
            self.send_header("Content-Length", str(len(response.body)))
            self.send_header("Cache-Control", "no-store")
            for name, value in response.headers.items():
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(response.body)

        def log_message(self, *args):
            pass

    return Handler
