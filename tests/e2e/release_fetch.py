"""The update check against a loopback release service: what it asks for, and every outcome
the check tells apart (newer release, up to date, unavailable service, redirects not followed,
no connection, untrusted certificate, trailing data, a proxy, the Linux package format)."""

import os

import release_support as rs
from release_service import (INSTALLED_VERSION, MANIFEST_PATH, ConnectProxy, ReleaseService,
                             Reply, installer_url, manifest_json, sha256_hex,
                             untrusted_certificate)

NO_CONNECTION = "error Could not check for updates. Check your connection and try again."
UNAVAILABLE = "error The update service is unavailable. Try again later."
INVALID = "error The release service returned invalid update information."
DIGEST = sha256_hex(b"installer")


def newer_manifest(version="0.2.0", **keywords):
    return manifest_json(version, installer_url(version, "setup.bin"), DIGEST, **keywords)


def test_newer_release_is_offered_and_the_request_is_plain():
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(body=newer_manifest()))
        outcome = rs.check()
        assert outcome.line == f"update 0.2.0 {installer_url('0.2.0', 'setup.bin')} {DIGEST} deb", \
            outcome
        [request] = service.requests(MANIFEST_PATH)
        headers = {name.lower(): value for name, value in request.headers.items()}
        assert request.method == "GET" and request.path == MANIFEST_PATH, request
        assert headers.get("cache-control") == "no-cache", headers
        assert headers.get("accept") == "*/*", headers
        assert "user-agent" not in headers and "accept-encoding" not in headers, headers


def test_same_or_older_version_is_up_to_date():
    for version in (INSTALLED_VERSION, "0.1.48"):
        with ReleaseService() as service:
            service.reply(MANIFEST_PATH, Reply(body=newer_manifest(version)))
            outcome = rs.check()
            assert outcome.line == "up to date", (version, outcome)


def test_failing_statuses_mean_the_service_is_unavailable():
    for status in (400, 404, 500, 503, 599):
        with ReleaseService() as service:
            service.reply(MANIFEST_PATH, Reply(status=status, body=newer_manifest()))
            outcome = rs.check()
            assert outcome.line == UNAVAILABLE, (status, outcome)


def test_redirects_are_not_followed():
    for status in (301, 302, 304, 307):
        with ReleaseService() as service:
            service.reply("/elsewhere.json", Reply(body=newer_manifest()))
            service.reply(MANIFEST_PATH, Reply(status=status, body="<html>moved</html>",
                                               headers={"Location": "/elsewhere.json"}))
            outcome = rs.check()
            assert outcome.line == INVALID, (status, outcome)
            assert not service.requests("/elsewhere.json"), service.requests()


def test_a_redirect_whose_body_is_a_manifest_is_read_as_one():
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(status=302, body=newer_manifest(),
                                           headers={"Location": "/elsewhere.json"}))
        assert rs.check().line.startswith("update 0.2.0 ")


def test_connection_refused():
    outcome = rs.check()  # nothing listens on 443
    assert outcome.line == NO_CONNECTION, outcome


def test_untrusted_certificate():
    certificate = untrusted_certificate(os.environ["E2E_SANDBOX_DIR"])
    with ReleaseService(certificate=certificate) as service:
        service.reply(MANIFEST_PATH, Reply(body=newer_manifest()))
        outcome = rs.check()
        assert outcome.line == NO_CONNECTION, outcome
        assert not service.requests(), service.requests()


def test_trailing_data_after_the_manifest():
    for trailing in (" {}", "x", "\0 not JSON {{{", "\n\0"):
        with ReleaseService() as service:
            service.reply(MANIFEST_PATH, Reply(body=newer_manifest() + trailing))
            outcome = rs.check()
            assert outcome.line == INVALID, (trailing, outcome)
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(body=newer_manifest() + " \r\n\t"))
        assert rs.check().line.startswith("update 0.2.0 ")


def test_huge_number_in_an_unknown_member_is_skipped():
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(body='{"size":1e400,' + newer_manifest()[1:]))
        assert rs.check().line.startswith("update 0.2.0 ")


def test_chunked_manifest():
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(body=newer_manifest(), chunked=True))
        assert rs.check().line.startswith("update 0.2.0 ")


def test_the_request_goes_through_the_proxy_from_https_proxy():
    with ReleaseService() as service, ConnectProxy() as proxy:
        service.reply(MANIFEST_PATH, Reply(body=newer_manifest()))
        outcome = rs.check(env={"https_proxy": proxy.url})
        assert outcome.line.startswith("update 0.2.0 "), outcome
        assert proxy.tunnels() == ["downloads.tolvan.test:443"], proxy.tunnels()
        assert len(service.requests(MANIFEST_PATH)) == 1
    # A proxy that is not there: no connection.
    outcome = rs.check(env={"https_proxy": "http://127.0.0.1:3999"})
    assert outcome.line == NO_CONNECTION, outcome


def test_package_format_picks_the_deb_artifact():
    # The sandbox has /usr/bin/dpkg: the deb artifact replaces an rpm primary one, unless the
    # program runs as an AppImage.
    rpm_url, deb_url = installer_url("0.2.0", "a.rpm"), installer_url("0.2.0", "a.deb")
    body = ('{"appId":"tolvan-support-native-app","channel":"stable","version":"0.2.0",'
            '"platforms":{"linux":{"primaryArtifact":{"versionedUrl":"%s","architecture":"x86_64",'
            '"sha256":"%s","format":"rpm"},"artifacts":[{"versionedUrl":"%s",'
            '"architecture":"x64","sha256":"%s","format":"deb"}]}}}'
            % (rpm_url, DIGEST, deb_url, DIGEST.upper()))
    assert os.path.exists("/usr/bin/dpkg")
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(body=body))
        outcome = rs.check()
        assert outcome.line == f"update 0.2.0 {deb_url} {DIGEST.upper()} deb", outcome
        outcome = rs.check(env={"APPIMAGE": ""})
        assert outcome.line == f"update 0.2.0 {rpm_url} {DIGEST} rpm", outcome


def test_package_format_without_an_artifact_of_that_format():
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(body=newer_manifest(format=None)))
        outcome = rs.check()
        assert outcome.line == "error No update is published for this package format yet.", \
            outcome


def test_validation_messages_reach_the_check():
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(body=newer_manifest(platform="windows")))
        outcome = rs.check()
        assert outcome.line == "error No update is published for this platform.", outcome
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(body=newer_manifest(channel="Stable")))
        outcome = rs.check()
        assert outcome.line == \
            "error The release service returned an unexpected application or channel.", outcome


rs.run([
    test_newer_release_is_offered_and_the_request_is_plain,
    test_same_or_older_version_is_up_to_date,
    test_failing_statuses_mean_the_service_is_unavailable,
    test_redirects_are_not_followed,
    test_a_redirect_whose_body_is_a_manifest_is_read_as_one,
    test_connection_refused,
    test_untrusted_certificate,
    test_trailing_data_after_the_manifest,
    test_huge_number_in_an_unknown_member_is_skipped,
    test_chunked_manifest,
    test_the_request_goes_through_the_proxy_from_https_proxy,
    test_package_format_picks_the_deb_artifact,
    test_package_format_without_an_artifact_of_that_format,
    test_validation_messages_reach_the_check,
])
