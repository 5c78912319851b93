"""Test pages that report what they see back to the test server."""

# Defines report(kind, data): POSTs {kind, ...data} to the page's own origin; the promise resolves
# once the server has it. A report sent just before the page navigates away still arrives.
REPORT_SCRIPT = """
function report(kind, data) {
  return fetch('/__report', {
    method: 'POST',
    keepalive: true,
    headers: {'Content-Type': 'application/json'},
    body: JSON.stringify(Object.assign({kind: kind}, data || {})),
  });
}
"""


def page(script, title="Test page", body=""):
    """An HTML page that runs script (after REPORT_SCRIPT) at the end of its body."""
    return (f"<!doctype html><html><head><meta charset=\"utf-8\"><title>{title}</title></head>"
            f"<body>{body}<script>{REPORT_SCRIPT}\n{script}</script></body></html>")


def loaded_page(kind="loaded", title="Test page"):
    """A page that reports its URL and history length once its load event has fired."""
    return page(
        "addEventListener('load', () => report(%r, {href: location.href, "
        "historyLength: history.length}));" % kind, title)
