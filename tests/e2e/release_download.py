"""The installer download against a loopback release service: the file in the temporary folder,
its name, its digest check in either case, and every failure with the file it leaves."""

import glob
import gzip
import os
import re
import subprocess
import tempfile
import time

import release_support as rs
from release_service import ReleaseService, Reply, installer_url, sha256_hex

URL = installer_url("0.2.0", "setup.bin")
PATH = URL.removeprefix("https://downloads.tolvan.test")
EMPTY_DIGEST = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"


def installer_bytes(size):
    return (os.urandom(4096) * (size // 4096 + 1))[:size]


def download_into(folder, reply, sha256, url=URL, format=""):
    """Serves reply at url's path, downloads it with TMPDIR=folder; the outcome and the files left."""
    with ReleaseService() as service:
        service.reply(url.removeprefix("https://downloads.tolvan.test"), reply)
        outcome = rs.download(url, sha256, format, env={"TMPDIR": folder})
        return outcome, sorted(os.listdir(folder)), service


def test_good_download_named_by_the_clock():
    data = installer_bytes(3 * 1024 * 1024 + 123)  # more than one chunk, not a whole number
    with tempfile.TemporaryDirectory() as folder:
        before = int(time.time() * 1000)
        outcome, files, service = download_into(folder, Reply(body=data), sha256_hex(data))
        after = int(time.time() * 1000)
        [name] = files
        assert outcome.line == f"file {os.path.join(folder, name)}", outcome
        match = re.fullmatch(r"tolvansupport-update-([1-9][0-9]*)\.bin", name)
        assert match and before <= int(match.group(1)) <= after, name
        with open(os.path.join(folder, name), "rb") as written:
            assert written.read() == data
        [request] = service.requests(PATH)
        headers = {n.lower(): v for n, v in request.headers.items()}
        assert headers.get("cache-control") == "no-cache" and headers.get("accept") == "*/*"
        assert "user-agent" not in headers and "accept-encoding" not in headers, headers


def test_kind_from_format_or_url():
    data = b"#!/bin/sh\nexit 0\n"
    for url, format, kind in ((installer_url("0.2.0", "a.deb"), "", "deb"),
                              (installer_url("0.2.0", "a.deb"), "exe", "exe"),
                              (installer_url("0.2.0", "a.AppImage"), "a/b", "AppImage")):
        with tempfile.TemporaryDirectory() as folder:
            outcome, files, _ = download_into(folder, Reply(body=data), sha256_hex(data), url,
                                              format)
            assert outcome.line.startswith("file ") and files[0].endswith("." + kind), \
                (outcome, files)


def test_upper_case_digest_matches():
    data = installer_bytes(100_000)
    with tempfile.TemporaryDirectory() as folder:
        outcome, files, _ = download_into(folder, Reply(body=data), sha256_hex(data).upper())
        assert outcome.line.startswith("file ") and len(files) == 1, outcome


def test_wrong_digest_deletes_the_file():
    data = installer_bytes(100_000)
    expected = "AB" * 32
    with tempfile.TemporaryDirectory() as folder:
        outcome, files, _ = download_into(folder, Reply(body=data), expected)
        assert outcome.line == ("error Integrity error: checksum mismatch (expected "
                                f"{expected}, got {sha256_hex(data)})"), outcome
        assert files == [], files


def test_failing_statuses_create_no_file():
    for status, text in ((404, "HTTP status client error (404 Not Found)"),
                         (503, "HTTP status server error (503 Service Unavailable)")):
        with tempfile.TemporaryDirectory() as folder:
            outcome, files, _ = download_into(folder, Reply(status=status, body=b"x"), EMPTY_DIGEST)
            assert outcome.line == \
                f"error Download server returned error: {text} for url ({URL})", outcome
            assert files == [], files


def test_connection_refused():
    with tempfile.TemporaryDirectory() as folder:
        outcome = rs.download(URL, EMPTY_DIGEST, env={"TMPDIR": folder})
        assert outcome.line == \
            f"error Download request failed: error sending request for url ({URL})", outcome
        assert os.listdir(folder) == []


def test_connection_cut_mid_body_leaves_the_partial_file():
    data = installer_bytes(4 * 1024 * 1024)
    for chunked in (False, True):
        with tempfile.TemporaryDirectory() as folder:
            reply = Reply(body=data, cut_after=1_500_000, chunked=chunked)
            outcome, files, _ = download_into(folder, reply, sha256_hex(data))
            assert outcome.line == "error Error during download: error decoding response body", \
                (chunked, outcome)
            [name] = files
            with open(os.path.join(folder, name), "rb") as partial:
                assert partial.read() == data[:1_500_000]


def test_full_disk_leaves_the_partial_file():
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "small-disk", folder], check=True)
        try:
            data = installer_bytes(5 * 1024 * 1024)
            outcome, files, _ = download_into(folder, Reply(body=data), sha256_hex(data))
            assert outcome.line == ("error Failed to write update chunk: "
                                    "No space left on device (os error 28)"), outcome
            [name] = files
            assert 0 < os.path.getsize(os.path.join(folder, name)) <= 1024 * 1024
        finally:
            subprocess.run(["umount", folder], check=True)


def test_redirect_with_a_body_is_written_then_fails_the_digest():
    data, moved = installer_bytes(10_000), b"<html>moved</html>"
    with tempfile.TemporaryDirectory() as folder:
        reply = Reply(status=302, body=moved, headers={"Location": "/elsewhere.bin"})
        outcome, files, service = download_into(folder, reply, sha256_hex(data))
        assert outcome.line == ("error Integrity error: checksum mismatch (expected "
                                f"{sha256_hex(data)}, got {sha256_hex(moved)})"), outcome
        assert files == [] and not service.requests("/elsewhere.bin")


def test_empty_body_is_the_digest_of_zero_bytes():
    with tempfile.TemporaryDirectory() as folder:
        outcome, files, _ = download_into(folder, Reply(body=b""), EMPTY_DIGEST.upper())
        [name] = files
        assert outcome.line == f"file {os.path.join(folder, name)}", outcome
        assert os.path.getsize(os.path.join(folder, name)) == 0
    with tempfile.TemporaryDirectory() as folder:
        outcome, files, _ = download_into(folder, Reply(body=b""), "00" * 32)
        assert outcome.line.endswith(f"got {EMPTY_DIGEST})") and files == [], outcome


def test_compressed_body_is_kept_as_sent():
    packed = gzip.compress(installer_bytes(50_000))
    with tempfile.TemporaryDirectory() as folder:
        reply = Reply(body=packed, headers={"Content-Encoding": "gzip"})
        outcome, files, _ = download_into(folder, reply, sha256_hex(packed))
        assert outcome.line.startswith("file "), outcome
        with open(os.path.join(folder, files[0]), "rb") as written:
            assert written.read() == packed


def test_temporary_folder_defaults_to_tmp():
    data = b"installer"
    for tmpdir in (None, ""):
        with ReleaseService() as service:
            service.reply(PATH, Reply(body=data))
            before = set(glob.glob("/tmp/tolvansupport-update-*"))
            outcome = rs.download(URL, sha256_hex(data), env={"TMPDIR": tmpdir})
            created = set(glob.glob("/tmp/tolvansupport-update-*")) - before
            assert outcome.line.startswith("file /tmp/tolvansupport-update-"), outcome
            assert len(created) == 1, created
            os.remove(created.pop())


rs.run([
    test_good_download_named_by_the_clock,
    test_kind_from_format_or_url,
    test_upper_case_digest_matches,
    test_wrong_digest_deletes_the_file,
    test_failing_statuses_create_no_file,
    test_connection_refused,
    test_connection_cut_mid_body_leaves_the_partial_file,
    test_full_disk_leaves_the_partial_file,
    test_redirect_with_a_body_is_written_then_fails_the_digest,
    test_empty_body_is_the_digest_of_zero_bytes,
    test_compressed_body_is_kept_as_sent,
    test_temporary_folder_defaults_to_tmp,
])
