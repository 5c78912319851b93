"""The update check's one deadline of 15 s for the whole exchange: a head that never comes is
a connection failure, a body still arriving at the deadline is invalid update information."""

import release_support as rs
from release_service import MANIFEST_PATH, ReleaseService, Reply, installer_url, manifest_json

DEADLINE = 15
SLACK = 3  # seconds beyond the deadline that a loaded machine may add


def manifest():
    return manifest_json("0.2.0", installer_url("0.2.0", "setup.bin"), "ab" * 32)


def test_no_head_for_20_seconds():
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(body=manifest(), head_delay=20))
        outcome = rs.check()
        assert outcome.line == \
            "error Could not check for updates. Check your connection and try again.", outcome
        assert DEADLINE - 0.5 <= outcome.seconds <= DEADLINE + SLACK, outcome


def test_body_still_trickling_at_the_deadline():
    with ReleaseService() as service:
        # 10 bytes a second: the manifest (some 340 bytes) would take far longer than the deadline.
        service.reply(MANIFEST_PATH, Reply(body=manifest(), trickle=(5, 0.5)))
        outcome = rs.check()
        assert outcome.line == \
            "error The release service returned invalid update information.", outcome
        assert DEADLINE - 0.5 <= outcome.seconds <= DEADLINE + SLACK, outcome
        assert service.replies_finished(MANIFEST_PATH) == 0


def test_body_trickling_but_done_in_time():
    with ReleaseService() as service:
        service.reply(MANIFEST_PATH, Reply(body=manifest(), trickle=(64, 0.5)))
        outcome = rs.check()
        assert outcome.line.startswith("update 0.2.0 "), outcome


rs.run([test_no_head_for_20_seconds, test_body_still_trickling_at_the_deadline,
        test_body_trickling_but_done_in_time])
