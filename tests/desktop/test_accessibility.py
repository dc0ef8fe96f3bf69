#!/usr/bin/python3
"""What a screen reader on the AT-SPI bus gets from the running program.

Runs the real binary under the X server and D-Bus session it is started in (see CMakeLists.txt),
switches accessibility on as a desktop does, and reads both windows through Debian's pyatspi:
names, texts, values, enabled states and the device dialog's rows. Buttons are pressed and rows
selected through AT-SPI actions, as a screen reader user does. The context menus are opened with
real keys and clicks (xdotool) and read as a screen reader reads them at every opening.
"""

import re
import subprocess
import time
import unittest

import atspi_view
from atspi_view import (COUNTS, CONTROLS, MAIN, READING, READINGS, ROWS, UNNAMED_ROLES,
                        MenuWatch, act, read_tree, wait_for)

PROGRAM = None


def start(sim=None):
    """The program under test with the simulated devices of sim (None: the simulator's default)."""
    return atspi_view.Program(PROGRAM, sim)


class MainWindowTest(unittest.TestCase):
    def setUp(self):
        self.program = start()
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


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, check=True,
                          timeout=10).stdout.strip()


def x_window(title):
    """The X window showing the window of this title."""
    def found():
        try:
            return xdotool("search", "--onlyvisible", "--name",
                           "^" + re.escape(title) + "$").splitlines()[-1]
        except subprocess.CalledProcessError:  # none yet
            return None

    return wait_for("X window " + title, found)


def press(title, *keys):
    """Real keys, into the window of this title (given the keyboard first)."""
    xdotool("windowfocus", "--sync", x_window(title))
    time.sleep(0.1)
    xdotool("key", "--clearmodifiers", *keys)


def right_click(x, y):
    # Not --sync: that waits for a move, and the pointer may be there already.
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.1)
    xdotool("click", "3")


def middle(accessible):
    x, y, width, height = accessible.queryComponent().getExtents(atspi_view.pyatspi.DESKTOP_COORDS)
    return x + width // 2, y + height // 2


class ContextMenuTest(unittest.TestCase):
    """Both context menus, opened by the pointer, the Menu key and Shift+F10, three rounds: the same
    items at every opening; opened from the keys, the first item has the focus (Enter chooses it),
    opened by the pointer, none."""

    MAIN_ITEMS = ["Trend", "Record to File...", "Stop Recording", "Open Recording..."]
    PLOT_ITEMS = ["Full Range", "Fit to Signal", "", "Last 10 Seconds", "Last Minute",
                  "Last 10 Minutes", "", "Pause", "Save Picture\u2026", "", "Show Tools"]
    PLOT_ROLES = ["separator" if not name else "menu item" for name in PLOT_ITEMS]

    def setUp(self):
        self.program = start()
        self.addCleanup(self.program.stop)
        self.main = self.program.window("MainForm")
        self.menus = MenuWatch()
        self.addCleanup(self.menus.stop)

    def open_and_read(self, gesture):
        """The items of the menu gesture() opens, read as it showed; the menu then closed."""
        menu, items = self.menus.opened_by(gesture)
        xdotool("key", "Escape")  # the open menu has the keyboard
        MenuWatch.wait_gone(menu)
        return items

    def gestures(self, title, pointer_at):
        return [("pointer", lambda: right_click(*pointer_at()), False),
                ("Menu key", lambda: press(title, "Menu"), True),
                ("Shift+F10", lambda: press(title, "shift+F10"), True)]

    def check_every_opening(self, title, pointer_at, names, roles, visible):
        for round_ in range(3):
            for gesture, opening, from_keys in self.gestures(title, pointer_at):
                with self.subTest(menu=title, gesture=gesture, round=round_ + 1):
                    items = self.open_and_read(opening)
                    self.assertEqual([item.name for item in items], names)
                    self.assertEqual([item.role for item in items], roles)
                    self.assertEqual([item.visible for item in items], visible)
                    focused = [item.name for item in items if item.focused]
                    self.assertEqual(focused, [names[0]] if from_keys else [])

    def test_main_window_menu_at_every_opening(self):
        self.check_every_opening("MainForm", lambda: middle(self.main), self.MAIN_ITEMS,
                                 ["menu item"] * 4, [True, True, False, True])

    def test_main_window_menu_enter_chooses_trend(self):
        for keys, trend_open in (("shift+F10", True), ("Menu", False)):
            with self.subTest(keys=keys):
                menu, items = self.menus.opened_by(lambda: press("MainForm", keys))
                self.assertEqual([item.name for item in items if item.focused], ["Trend"])
                xdotool("key", "Return")
                MenuWatch.wait_gone(menu)
                wait_for("the trend window " + ("open" if trend_open else "closed"),
                         lambda: ("Trend" in self.program.window_titles()) == trend_open)

    def test_plot_menu_at_every_opening(self):
        self.menus.opened_by(lambda: press("MainForm", "shift+F10"))
        xdotool("key", "Return")  # Trend
        trend = self.program.window("Trend")
        plot = read_tree(trend)[("Trend", "Trend of channels 0 and 1")].accessible
        self.check_every_opening("Trend", lambda: middle(plot), self.PLOT_ITEMS,
                                 self.PLOT_ROLES, [True] * len(self.PLOT_ITEMS))

        # Enter chooses the first tool, the full range, while the axis is fitted to the signal.
        press("Trend", "ctrl+f")
        menu, items = self.menus.opened_by(lambda: press("Trend", "Menu"))
        self.assertEqual([item.name for item in items if item.checked],
                         ["Fit to Signal", "Last Minute"])
        xdotool("key", "Return")
        MenuWatch.wait_gone(menu)
        items = self.open_and_read(lambda: right_click(*middle(plot)))
        self.assertEqual([item.name for item in items if item.checked],
                         ["Full Range", "Last Minute"])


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
                program = start(sim)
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
        program = start("slot3=0x8070:Bench ADC;auto=none")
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


def set_program(path):
    global PROGRAM
    PROGRAM = path


if __name__ == "__main__":
    atspi_view.run_tests(set_program)
