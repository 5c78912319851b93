"""The accessibility tree of a running program (AT-SPI over the sandbox's D-Bus session), to find
and press menus and buttons by their labels as assistive technology does."""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from waiting import wait_until  # noqa: E402

Atspi.init()


def application(pid, timeout):
    """The accessible application of process pid, once it has registered."""
    def lookup():
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except GLib.Error:
                continue  # an application that went away meanwhile
        return None

    app = wait_until(lookup, timeout, interval=0.2)
    if app is None:
        raise TimeoutError(f"process {pid} did not show up on the accessibility bus in {timeout} s")
    return app


def descendants(root, role, depth=12):
    """Accessibles below root with this role (Atspi.Role), in document order."""
    found = []
    if depth == 0:
        return found
    try:
        children = [root.get_child_at_index(index) for index in range(root.get_child_count())]
    except GLib.GError:
        return found  # it went away while we looked (a dialog that has just closed)
    for child in children:
        if child is None:
            continue
        try:
            matches = child.get_role() == role
        except GLib.GError:
            continue
        if matches:
            found.append(child)
        found.extend(descendants(child, role, depth - 1))
    return found


def wait_for(root, role, timeout):
    """The first accessible below root with this role, once there is one."""
    found = wait_until(lambda: descendants(root, role), timeout, interval=0.2)
    if not found:
        raise TimeoutError(f"no {role.value_nick} below {root.get_name()!r} within {timeout} s")
    return found[0]


def children(accessible):
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]

