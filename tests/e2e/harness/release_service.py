"""Loopback HTTPS release service: the release manifest and installer files of
downloads.tolvan.test, each path with a scripted reply, and a logging HTTP CONNECT proxy.

Run it either on a listener of its own or on a TestServer that already owns port 443 (the e2e
Session's server, which also plays the console):

    with ReleaseService() as service:                  # its own listener on 127.0.0.1:443
        ...
    service = ReleaseService(server=session.server)    # shares that server's listeners

API (stable; later additions only add keywords):

  RELEASE_HOST, MANIFEST_PATH, INSTALLED_VERSION, PLATFORM_KEY
  installer_url(version, name, platform=PLATFORM_KEY) -> "https://downloads.tolvan.test/native/
        stable/releases/<version>/<platform>/<name>"
  manifest_json(version, url, sha256, architecture="x86_64", format="deb", platform=PLATFORM_KEY,
        app_id="tolvan-support-native-app", channel="stable") -> str (format None: left out).
        The Linux build takes the artifact of its package format, "deb" where /usr/bin/dpkg
        exists (as in the sandbox), so the default format is "deb".
  sha256_hex(data) -> str, lower case
  untrusted_certificate(folder) -> (cert, key): a self-signed certificate for the test hosts that
        the sandbox's CA bundle does not trust

  Reply(status=200, body=b"", headers={}, content_type="application/octet-stream",
        head_delay=0.0,   # seconds between the request and the status line
        trickle=None,     # (bytes, seconds): the body in pieces of that size with pauses between
        cut_after=None,   # close the connection once this many body bytes are sent (the head
                          # still announces the whole length)
        file=None,        # path of a file served as the body, read piece by piece (big bodies)
        chunked=False)    # Transfer-Encoding: chunked instead of Content-Length
     A redirect is Reply(status=302, headers={"Location": url}, body=...); trailing data after a
     manifest is simply part of body.

  ReleaseService(server=None, certificate=None, port=443)
    .reply(path, reply)          serves reply for path (the query ignored); unknown paths get 404
    .publish(version, name, data, **manifest_keywords) -> url
                                 serves data at installer_url(version, name) and a manifest naming
                                 it with its digest; manifest_keywords go to manifest_json
    .requests(path=None)         the server.Request records for the release host (and path)
    .wait_for_request(path, timeout) -> Request
    .replies_finished(path)      how many replies to path were written out to the end
    .start() / .stop() / with    only for a service with a listener of its own

  ConnectProxy(port=3128)        an HTTP proxy that only tunnels (CONNECT), logging each tunnel
    .url                         "http://127.0.0.1:<port>", for https_proxy
    .tunnels()                   ["host:port", ...] in the order they were asked for
    .wait_for_tunnel(target, timeout)
    .start() / .stop() / with
"""

import hashlib
import json
import os
import select
import socket
import subprocess
import threading
import time
from dataclasses import dataclass, field

from build_version import VERSION
from server import TestServer

RELEASE_HOST = "downloads.tolvan.test"
MANIFEST_PATH = "/native/stable/latest/download-manifest.json"
INSTALLED_VERSION = VERSION
PLATFORM_KEY = "linux"

_PIECE = 1 << 20  # bytes per write of a file body


def installer_url(version, name, platform=PLATFORM_KEY):
    return f"https://{RELEASE_HOST}/native/stable/releases/{version}/{platform}/{name}"


def manifest_json(version, url, sha256, architecture="x86_64", format="deb", platform=PLATFORM_KEY,
                  app_id="tolvan-support-native-app", channel="stable"):
    artifact = {"versionedUrl": url, "architecture": architecture, "sha256": sha256}
    if format is not None:
        artifact["format"] = format
    return json.dumps({"appId": app_id, "channel": channel, "version": version,
                       "platforms": {platform: {"primaryArtifact": artifact}}})


def sha256_hex(data):
    return hashlib.sha256(data).hexdigest()


def untrusted_certificate(folder):
    cert, key = os.path.join(folder, "untrusted.pem"), os.path.join(folder, "untrusted.key")
    san = ",".join(f"DNS:{host}" for host in os.environ.get("E2E_HOSTS", RELEASE_HOST).split())
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                    f"/CN={RELEASE_HOST}", "-addext", f"subjectAltName={san}", "-keyout", key,
                    "-out", cert], check=True, capture_output=True)
    return cert, key


@dataclass
class Reply:
    status: int = 200
    body: bytes = b""
    headers: dict = field(default_factory=dict)
    content_type: str = "application/octet-stream"
    head_delay: float = 0.0
    trickle: tuple = None
    cut_after: int = None
    file: str = None
    chunked: bool = False

    def length(self):
        return os.path.getsize(self.file) if self.file else len(self.body)

    def pieces(self):
        """The body in the pieces it is written in."""
        size = self.trickle[0] if self.trickle else _PIECE
        if self.file:
            with open(self.file, "rb") as body:
                while piece := body.read(size):
                    yield piece
        else:
            for start in range(0, len(self.body), size):
                yield self.body[start:start + size]


class ReleaseService:
    def __init__(self, server=None, certificate=None, port=443):
        self._own = server is None
        self.server = server or TestServer(ports=(port,), certificate=certificate)
        self._replies = {}
        self._finished = {}
        self._lock = threading.Lock()
        self.server.serve_host(RELEASE_HOST, self._answer)

    def reply(self, path, reply):
        if isinstance(reply.body, str):
            reply.body = reply.body.encode()
        with self._lock:
            self._replies[path] = reply

    def publish(self, version, name, data, **manifest_keywords):
        url = installer_url(version, name, manifest_keywords.get("platform", PLATFORM_KEY))
        self.reply(url.removeprefix(f"https://{RELEASE_HOST}"), Reply(body=data))
        self.reply(MANIFEST_PATH, Reply(body=manifest_json(version, url, sha256_hex(data),
                                                           **manifest_keywords),
                                        content_type="application/json"))
        return url

    def requests(self, path=None):
        return self.server.requests(RELEASE_HOST, path)

    def wait_for_request(self, path, timeout):
        return self.server.wait_for_request(RELEASE_HOST, path, timeout)

    def replies_finished(self, path):
        with self._lock:
            return self._finished.get(path, 0)

    def start(self):
        if self._own:
            self.server.start()
        return self

    def stop(self):
        if self._own:
            self.server.stop()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # Called on the server's request threads.

    def _answer(self, request, connection):
        path = request.path.split("?", 1)[0]
        with self._lock:
            reply = self._replies.get(path) or Reply(404, b"not found", content_type="text/plain")
        try:
            self._write(reply, connection)
        except (BrokenPipeError, ConnectionResetError, OSError):
            connection.close_connection = True
            return
        with self._lock:
            self._finished[path] = self._finished.get(path, 0) + 1

    @staticmethod
    def _write(reply, connection):
        if reply.head_delay:
            time.sleep(reply.head_delay)
        connection.send_response(reply.status)
        connection.send_header("Content-Type", reply.content_type)
        if reply.chunked:
            connection.send_header("Transfer-Encoding", "chunked")
        else:
            connection.send_header("Content-Length", str(reply.length()))
        for name, value in reply.headers.items():
            connection.send_header(name, value)
        connection.end_headers()
        out = connection.wfile
        sent = 0
        for piece in reply.pieces():
            if reply.cut_after is not None:
                piece = piece[:max(0, reply.cut_after - sent)]
            if piece:
                out.write(b"%x\r\n%s\r\n" % (len(piece), piece) if reply.chunked else piece)
                out.flush()
            sent += len(piece)
            if reply.cut_after is not None and sent >= reply.cut_after:
                _cut(connection)
                raise ConnectionResetError("cut by the script")
            if reply.trickle:
                time.sleep(reply.trickle[1])
        if reply.chunked:
            out.write(b"0\r\n\r\n")
        out.flush()


def _cut(connection):
    """Ends the connection at once, without the rest of the body."""
    connection.close_connection = True
    try:
        connection.connection.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass


class ConnectProxy:
    def __init__(self, port=3128):
        self.port = port
        self.url = f"http://127.0.0.1:{port}"
        self._tunnels = []
        self._changed = threading.Condition()
        self._listener = None

    def start(self):
        self._listener = socket.create_server(("127.0.0.1", self.port), reuse_port=False)
        threading.Thread(target=self._accept, daemon=True).start()
        return self

    def stop(self):
        if self._listener:
            self._listener.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def tunnels(self):
        with self._changed:
            return list(self._tunnels)

    def wait_for_tunnel(self, target, timeout):
        deadline = time.monotonic() + timeout
        with self._changed:
            while target not in self._tunnels:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise TimeoutError(f"no tunnel to {target} within {timeout} s; "
                                       f"seen: {self._tunnels}")
                self._changed.wait(remaining)

    def _accept(self):
        while True:
            try:
                client, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._tunnel, args=(client,), daemon=True).start()

    def _tunnel(self, client):
        with client:
            head = b""
            while b"\r\n\r\n" not in head:
                data = client.recv(4096)
                if not data:
                    return
                head += data
            words = head.split(b"\r\n", 1)[0].decode("latin-1").split()
            if len(words) != 3 or words[0] != "CONNECT":
                client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
                return
            target = words[1]
            with self._changed:
                self._tunnels.append(target)
                self._changed.notify_all()
            host, _, port = target.rpartition(":")
            try:
                upstream = socket.create_connection((host, int(port)), timeout=10)
            except OSError:
                client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            with upstream:
                client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                _pump(client, upstream, head.split(b"\r\n\r\n", 1)[1])


def _pump(client, upstream, early):
    """Copies bytes both ways until either side closes."""
    upstream.settimeout(None)
    if early:
        upstream.sendall(early)
    sockets = [client, upstream]
    while True:
        readable, _, _ = select.select(sockets, [], [])
        for source in readable:
            data = source.recv(65536)
            if not data:
                return
            (upstream if source is client else client).sendall(data)
