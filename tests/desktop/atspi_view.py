"""The running program as a screen reader sees it on the AT-SPI bus: shared by the tests that read
adcview's windows through Debian's pyatspi (under X11 and under Wayland)."""

import argparse
import os
import re
import subprocess
import sys
import time
import unittest

from gi.repository import Gio, GLib

pyatspi = None  # imported by connect(), once accessibility is on

# The objects Qt adds inside a scroll area (viewports, scroll bar containers, scroll bars) carry no
# name; a screen reader passes over them by their role.
UNNAMED_ROLES = {"filler", "scroll bar"}
READING = re.compile(r"^Ch (\d): ([0-9A-F]{4}) Counts, (\d)\.(\d{4}) Volts$")

MAIN = ("MainForm",)
CONTROLS = MAIN + ("Controls",)
ROWS = MAIN + ("Channels", "", "Channel rows")
READINGS = ROWS + ("Channel readings",)
COUNTS = ROWS + ("Channel counts",)
DIALOG = "USB Device Selection"


def switch_accessibility_on():
    """What a desktop's accessibility switch, or a screen reader starting up, does."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1, None)


def connect():
    """Switches accessibility on, then connects to the accessibility bus, which now reports
    "enabled" (a program started afterwards makes itself visible there)."""
    global pyatspi
    switch_accessibility_on()
    import pyatspi as atspi
    pyatspi = atspi


def wait_for(what, probe, timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


class Node:
    """One accessible object as read at one moment."""

    def __init__(self, accessible, path):
        self.accessible = accessible
        self.path = path
        self.name = accessible.name
        self.role = accessible.getRoleName()
        self.description = accessible.description
        states = accessible.getState()
        self.enabled = states.contains(pyatspi.STATE_ENABLED)
        self.showing = states.contains(pyatspi.STATE_SHOWING)
        self.selected = states.contains(pyatspi.STATE_SELECTED)
        interfaces = accessible.get_interfaces()
        self.text = None
        if "Text" in interfaces:
            self.text = accessible.queryText().getText(0, -1)
        self.value = None
        if "Value" in interfaces:
            value = accessible.queryValue()
            self.value = (value.currentValue, value.minimumValue, value.maximumValue)


def read_tree(window):
    """Every object under window, keyed by the names on the way down from it."""
    window.clear_cache()  # read what the program shows now, not what was cached
    nodes = {}

    def visit(accessible, path):
        node = Node(accessible, path)
        nodes[path] = node
        for child in accessible:
            visit(child, path + (child.name,))

    visit(window, (window.name,))
    return nodes


def children(nodes, parent):
    """The nodes directly under the path parent, in the order read."""
    return [node for path, node in nodes.items() if path[:-1] == parent]


class Program:
    """The program at path started with the simulated devices of sim (None: the simulator's
    default), in the environment given (None: this one) with the settings of updates on top, and
    the arguments given."""

    def __init__(self, path, sim=None, environment=None, updates=None, arguments=(), **popen):
        environment = dict(os.environ if environment is None else environment)
        environment.pop("QT_QPA_PLATFORM", None)
        environment.pop("KORVEX_SIM", None)
        if sim is not None:
            environment["KORVEX_SIM"] = sim
        environment.update(updates or {})
        self.process = subprocess.Popen([path, *arguments], env=environment, **popen)

    def application(self):
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == self.process.pid:
                return application
        return None

    def window(self, title):
        def showing():
            application = self.application()
            if application is None:
                return None
            application.clear_cache()
            # A window that is going away (the dialog, as the main window opens) reads as None.
            for window in application:
                if window is None:
                    continue
                if window.name == title and window.getState().contains(pyatspi.STATE_SHOWING):
                    return window
            return None

        return wait_for("window " + title, showing, timeout=30.0)

    def window_titles(self):
        application = self.application()
        application.clear_cache()
        return {w.name for w in application
                if w is not None and w.getState().contains(pyatspi.STATE_SHOWING)}

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def act(node, action_name):
    action = node.accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    assert action_name in names, names
    assert action.doAction(names.index(action_name))


def pump(seconds):
    """Lets events from the bus reach their listeners for this long."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= deadline:
            return
        time.sleep(0.02)


class MenuItem:
    """One item of a popup menu as read at one moment."""

    def __init__(self, accessible):
        if accessible is None:  # a child the program could not give: the menu reads empty there
            self.name, self.role, self.focused, self.checked, self.visible = (None,) * 5
            return
        states = accessible.getState()
        self.name = accessible.name
        self.role = accessible.getRoleName()
        self.focused = states.contains(pyatspi.STATE_FOCUSED)
        self.checked = states.contains(pyatspi.STATE_CHECKED)
        self.visible = states.contains(pyatspi.STATE_VISIBLE)

    def __repr__(self):
        return f"{self.name!r} ({self.role})"


class MenuWatch:
    """The popup menus a program opens, read as a screen reader learns of them: Qt lists no popup
    among an application's windows, so the menu is known only from the event of its showing."""

    def __init__(self):
        self.shown = []  # (the menu, its items read as it showed)
        pyatspi.Registry.registerEventListener(self._showing, "object:state-changed:showing")

    def stop(self):
        pyatspi.Registry.deregisterEventListener(self._showing, "object:state-changed:showing")

    def _showing(self, event):
        menu = event.source
        if event.detail1 and menu is not None and menu.getRoleName() == "popup menu":
            self.shown.append((menu, [MenuItem(item) for item in menu]))

    def opened_by(self, gesture, timeout=10.0):
        """The items of the menu that gesture() brings up."""
        self.shown.clear()
        gesture()
        deadline = time.monotonic() + timeout
        while not self.shown:
            if time.monotonic() > deadline:
                raise AssertionError("no menu showed")
            pump(0.05)
        return self.shown[-1]

    @staticmethod
    def wait_gone(menu, timeout=10.0):
        def gone():
            try:
                menu.clear_cache()
                return not menu.getState().contains(pyatspi.STATE_SHOWING)
            except Exception:  # a menu made for one opening is gone with its object
                return True

        wait_for("the menu to close", gone, timeout)


def run_tests(set_program):
    """The calling script's tests, on the program that --program names (handed to set_program),
    with accessibility switched on; the other arguments go to unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    arguments, rest = parser.parse_known_args()
    set_program(arguments.program)
    connect()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
