#!/usr/bin/python3
"""What a screen reader on the AT-SPI bus gets from the running program.

Runs the real binary under the X server and D-Bus session it is started in (see CMakeLists.txt),
switches accessibility on as a desktop does, and reads both windows through Debian's pyatspi:
names, texts, values, enabled states and the device dialog's rows. Buttons are pressed and rows
selected through AT-SPI actions, as a screen reader user does.
"""

import argparse
import os
import re
import subprocess
import sys
import time
import unittest

from gi.repository import Gio, GLib

PROGRAM = None
pyatspi = None

# The objects Qt adds inside a scroll area (viewports, scroll bar containers, scroll bars) carry no
# name; a screen reader passes over them by their role.
UNNAMED_ROLES = {"filler", "scroll bar"}
READING = re.compile(r"^Ch (\d): ([0-9A-F]{4}) Counts, (\d)\.(\d{4}) Volts$")


def switch_accessibility_on():
    """What a desktop's accessibility switch, or a screen reader starting up, does."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1, None)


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


class Program:
    """adcview started with the simulated devices of sim (None: the simulator's default)."""

    def __init__(self, sim=None):
        environment = dict(os.environ)
        environment.pop("QT_QPA_PLATFORM", None)
        environment.pop("KORVEX_SIM", None)
        if sim is not None:
            environment["KORVEX_SIM"] = sim
        self.process = subprocess.Popen([PROGRAM], env=environment)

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


MAIN = ("MainForm",)
CONTROLS = MAIN + ("Controls",)
ROWS = MAIN + ("Channels", "", "Channel rows")
READINGS = ROWS + ("Channel readings",)
COUNTS = ROWS + ("Channel counts",)


class MainWindowTest(unittest.TestCase):
    def setUp(self):
        self.program = Program()
        self.addCleanup(self.program.stop)
        self.window = self.program.window("MainForm")

    def test_every_control_is_named(self):
        nodes = read_tree(self.window)
        expected_roles = {
            MAIN: "frame",
            CONTROLS + ("Go",): "push button",
            CONTROLS + ("Stop",): "push button",
            MAIN + ("Channels",): None,
            ROWS + ("Scroll extent",): None,
            READINGS + ("Ch 0",): "label",
            READINGS + ("Ch 1",): "label",
            COUNTS + ("Ch 0 count",): "progress bar",
            COUNTS + ("Ch 1 count",): "progress bar",
        }
        for path, role in expected_roles.items():
            self.assertIn(path, nodes, sorted(nodes))
            if role:
                self.assertEqual(nodes[path].role, role, path)
        unnamed = {node.role for node in nodes.values() if not node.name}
        self.assertLessEqual(unnamed, UNNAMED_ROLES, [p for p, n in nodes.items() if not n.name])

    def test_start_state(self):
        nodes = read_tree(self.window)
        self.assertTrue(nodes[CONTROLS + ("Go",)].enabled)
        self.assertFalse(nodes[CONTROLS + ("Stop",)].enabled)
        for channel in (0, 1):
            self.assertEqual(nodes[READINGS + (f"Ch {channel}",)].role, "label")
            bar = nodes[COUNTS + (f"Ch {channel} count",)]
            self.assertEqual(bar.value, (0.0, 0.0, 65535.0))
            self.assertEqual(bar.description, f"Ch {channel}")

    def test_readings_reach_a_screen_reader(self):
        nodes = read_tree(self.window)
        act(nodes[CONTROLS + ("Go",)], "Press")

        def running():
            now = read_tree(self.window)
            labels = [n for p, n in now.items() if p[:-1] == READINGS]
            if len(labels) == 2 and all(READING.match(label.name) for label in labels):
                return now
            return None

        nodes = wait_for("readings", running)
        buttons = {path[-1]: node for path, node in nodes.items() if path[:-1] == CONTROLS}
        self.assertFalse(buttons["Go"].enabled)
        self.assertTrue(buttons["Stop"].enabled)

        act(buttons["Stop"], "Press")

        def stopped():
            now = read_tree(self.window)
            return now if now[CONTROLS + ("Go",)].enabled else None

        nodes = wait_for("Go enabled again", stopped)
        self.assertFalse(nodes[CONTROLS + ("Stop",)].enabled)
        labels = sorted((n for p, n in nodes.items() if p[:-1] == READINGS), key=lambda n: n.name)
        self.assertEqual(len(labels), 2)
        for channel, label in enumerate(labels):
            reading = READING.match(label.name)
            self.assertTrue(reading, label.name)
            self.assertEqual(int(reading.group(1)), channel)
            self.assertEqual(label.role, "label")  # Qt gives a label's text as its name
            bar = nodes[COUNTS + (f"Ch {channel} count",)]
            self.assertEqual(bar.description, label.name)
            count = int(reading.group(2), 16)
            self.assertEqual(bar.value[0], count)
            volts = int(reading.group(3)) + int(reading.group(4)) / 10000
            self.assertAlmostEqual(volts, count * 0.0000625, delta=0.005)


class DeviceDialogTest(unittest.TestCase):
    CASES = [
        ("slot3=0x8070:Bench ADC;slot5=0x1:Other;auto=none",
         ["0: <no device at this index>", "1: <no device at this index>",
          "2: <no device at this index>", "3: Bench ADC", "4: <no device at this index>",
          "5: Other <not for this sample>", "6: <no device at this index>",
          "7: <no device at this index>"],
         "Select the device you want to work with and click Go."),
        ("auto=none",
         [f"{slot}: <no device at this index>" for slot in range(8)],
         "No compatible devices found; your device may not be installed, or may not be "
         "installed properly. Click Redetect to check again."),
    ]

    def test_dialog_reads_as_shown(self):
        for sim, rows, status in self.CASES:
            with self.subTest(sim=sim):
                program = Program(sim)
                self.addCleanup(program.stop)
                dialog = program.window("USB Device Selection")
                self.assertNotIn("MainForm", program.window_titles())
                nodes = read_tree(dialog)
                top = (dialog.name,)
                self.assertEqual(nodes[top].role, "dialog")
                items = [n for p, n in nodes.items() if p[:-1] == top + ("Devices",)]
                self.assertEqual(nodes[top + ("Devices",)].role, "list")
                self.assertEqual([item.name for item in items], rows)
                self.assertEqual({item.role for item in items}, {"list item"})
                self.assertEqual([item.selected for item in items], [True] + [False] * 7)
                for button in ("Go", "Redetect"):
                    node = nodes[top + ("Actions", button)]
                    self.assertEqual(node.role, "push button")
                    self.assertTrue(node.enabled)
                memo = nodes[top + ("Status",)]
                self.assertEqual(memo.role, "text")
                self.assertEqual(memo.text, status)
                unnamed = {node.role for node in nodes.values() if not node.name}
                self.assertLessEqual(unnamed, UNNAMED_ROLES)

    def test_choosing_a_device_opens_the_main_window(self):
        program = Program("slot3=0x8070:Bench ADC;auto=none")
        self.addCleanup(program.stop)
        dialog = program.window("USB Device Selection")
        top = (dialog.name,)
        nodes = read_tree(dialog)
        act(nodes[top + ("Actions", "Go")], "Press")  # row 0: no device there, nothing happens
        time.sleep(0.5)
        self.assertIn("USB Device Selection", program.window_titles())

        act(nodes[top + ("Devices", "3: Bench ADC")], "Toggle")
        # The action is carried out by the program's own loop: wait for the selection to show.
        row = top + ("Devices", "3: Bench ADC")
        nodes = wait_for("row 3 selected",
                         lambda: (lambda now: now if now[row].selected else None)(read_tree(dialog)))
        act(nodes[top + ("Actions", "Go")], "Press")
        program.window("MainForm")
        wait_for("the dialog to go",
                 lambda: "USB Device Selection" not in program.window_titles())


def main():
    global PROGRAM, pyatspi
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    arguments, rest = parser.parse_known_args()
    PROGRAM = arguments.program
    switch_accessibility_on()
    import pyatspi as atspi  # connects to the accessibility bus, which now reports "enabled"
    pyatspi = atspi
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
