"""The application menu, as assistive technology finds it: File, Edit, Window, Help and, last,
Software Updates holding only "Check for Updates…"."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
import atspi  # noqa: E402
import e2e  # noqa: E402
from atspi import Atspi  # noqa: E402


def test(session):
    launched, _ = session.launch_and_wait_for_window()
    app = atspi.application(launched.pid, 20)
    menu_bar = atspi.wait_for(app, Atspi.Role.MENU_BAR, 10)

    menus = atspi.children(menu_bar)
    names = [menu.get_name() for menu in menus]
    assert names == ["File", "Edit", "Window", "Help", "Software Updates"], names

    updates = atspi.children(menus[-1])
    items = [(item.get_role(), item.get_name()) for item in updates]
    assert items == [(Atspi.Role.MENU_ITEM, "Check for Updates\u2026")], items


e2e.run(test)
