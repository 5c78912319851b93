"""Polling with a time limit."""

import time


def wait_until(probe, timeout, interval=0.05):
    """Polls probe() until it gives a true value or timeout s pass; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)
