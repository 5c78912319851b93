"""The standard menu items act for real: Edit's Paste and Copy on the web view's focus and
selection (xclip as the witness), Window's Minimize on the window, and File's Close Window ends
the program with exit code 0."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import atspi  # noqa: E402
import e2e  # noqa: E402
import pages  # noqa: E402
import x11  # noqa: E402
from atspi import Atspi  # noqa: E402
from waiting import wait_until  # noqa: E402

PASTED = "pasted into the page \u2713"
COPIED = "copied from the page \u2713"

# The input has the focus first; once something is pasted into it, the text area's text is
# selected for the copy.
PAGE = pages.page("""
const target = document.getElementById('target');
const source = document.getElementById('source');
addEventListener('load', () => { target.focus(); report('ready'); });
target.addEventListener('input', () => {
  source.focus();
  source.select();
  report('pasted', {value: target.value,
                    selection: source.value.substring(source.selectionStart, source.selectionEnd)});
});
""", "Menu", body=f'<input id="target"><textarea id="source">{COPIED}</textarea>')


def press(app, menu_name, item_name):
    menu_bar = atspi.wait_for(app, Atspi.Role.MENU_BAR, 10)
    menu = next(m for m in atspi.children(menu_bar) if m.get_name() == menu_name)
    item = next(i for i in atspi.children(menu) if i.get_name() == item_name)
    Atspi.Action.do_action(item, 0)


def clipboard_text():
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                          timeout=10).stdout.decode()


def test(session):
    session.server.route(e2e.CONSOLE_HOST, "/", PAGE)
    launched, window = session.launch_and_wait_for_window()
    session.server.wait_for_report("ready", 30)
    app = atspi.application(launched.pid, 20)

    # xclip goes on serving the text from the background.
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=PASTED.encode(), check=True,
                   timeout=10)
    press(app, "Edit", "Paste")
    pasted = session.server.wait_for_report("pasted", 20)
    assert pasted["value"] == PASTED and pasted["selection"] == COPIED, pasted

    press(app, "Edit", "Copy")
    assert wait_until(lambda: clipboard_text() == COPIED, 10, interval=0.2), clipboard_text()

    press(app, "Window", "Minimize")
    assert wait_until(lambda: x11.wm_state(window) == "Iconic", 10, interval=0.2), \
        x11.wm_state(window)

    press(app, "File", "Close Window")
    code = launched.exit_code(10)
    assert code == 0, f"exit code {code}"


e2e.run(test)
