#!/usr/bin/python3
"""What a screen reader on the AT-SPI bus gets from the recording viewer: the plot by its name,
the span shown as its description, the statistics lines as labels of their own, and the cursor's
readout as the description while the cursor shows (moved by keys); span and lines follow a zoom.

Runs the real adcview-view under the X server and D-Bus session it is started in (see
CMakeLists.txt), with a recording made here, in UTC.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "desktop")]
import atspi_view  # noqa: E402
from atspi_view import read_tree, wait_for  # noqa: E402
from recording_files import write_recording  # noqa: E402

PROGRAM = None
PLOT = "Recording of channels 0 and 1"
# 600 rows, 200 ms apart, from 2026-12-16 09:00:00 UTC; a saw on channel 0, a ramp on 1.
COUNTS = [((i * 100) % 65536, 40000 + i) for i in range(600)]


def volts4(tenths):
    """Tenths of a microvolt rounded half up to four decimals, as the lines give them."""
    rounded = (tenths + 500) // 1000
    return f"{rounded // 10000}.{rounded % 10000:04d}"


def statistics_lines(counts):
    lines = []
    for channel in (0, 1):
        values = [row[channel] * 625 for row in counts]
        mean = sum(values) // len(values)  # floor first: the same half-up rounding after
        lines.append(f"Ch {channel}: min {volts4(min(values))}, max {volts4(max(values))}, "
                     f"mean {volts4(mean)} Volts")
    return lines


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, check=True,
                          timeout=10).stdout.strip()


def press(title, *keys):
    window = wait_for("X window " + title, lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", title], capture_output=True,
        text=True).stdout.split())[-1]
    xdotool("windowfocus", "--sync", window)
    time.sleep(0.1)
    xdotool("key", "--clearmodifiers", *keys)


class ViewerAccessibilityTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="adcview-view-atspi-")
        self.addCleanup(self.folder.cleanup)
        self.path = os.path.join(self.folder.name, "week.csv")
        write_recording(self.path, COUNTS)
        self.program = atspi_view.Program(PROGRAM, arguments=[self.path], updates={"TZ": "UTC"})
        self.addCleanup(self.program.stop)
        self.title = "Recording Viewer \u2014 week.csv"
        self.window = self.program.window(self.title)

    def plot(self):
        nodes = read_tree(self.window)
        plots = [node for path, node in nodes.items() if path[-1] == PLOT]
        self.assertEqual(len(plots), 1, sorted(nodes))
        return plots[0], nodes

    def labels(self, nodes):
        return sorted(node.name for node in nodes.values()
                      if node.role == "label" and node.name.startswith("Ch "))

    def test_plot_span_and_statistics(self):
        lines = statistics_lines(COUNTS)
        plot, nodes = wait_for("the statistics lines", lambda: (
            lambda found: found if self.labels(found[1]) == lines else None)(self.plot()))
        self.assertRegex(plot.description,
                         r"^From 2026-12-16 09:00:00\.000 to 2026-12-16 09:0[12]:")

    def test_readout_by_keys_and_lines_after_a_zoom(self):
        plot, nodes = self.plot()
        whole, whole_lines = plot.description, self.labels(nodes)
        press(self.title, "shift+Right")
        readout = wait_for("the readout", lambda: (
            lambda now: now if now.description != whole else None)(self.plot()[0]))
        self.assertRegex(readout.description, r"^2026-12-16 09:0\d:\d\d\.\d{3}: Ch 0 ")
        press(self.title, "Escape")
        wait_for("the span again", lambda: self.plot()[0].description == whole)
        # Zoomed in, a narrower span and the figures of fewer rows.
        press(self.title, "plus")
        zoomed, nodes = wait_for("a narrower span", lambda: (
            lambda now: now if now[0].description != whole else None)(self.plot()))
        self.assertTrue(zoomed.description.startswith("From 2026-12-16 09:0"))
        wait_for("other figures", lambda: self.labels(self.plot()[1]) != whole_lines)


def set_program(path):
    global PROGRAM
    PROGRAM = path


if __name__ == "__main__":
    atspi_view.run_tests(set_program)
