#!/usr/bin/python3
"""adcview on Wayland: the real binary under Weston's headless compositor, read and driven over
AT-SPI as a screen reader does (the session bus is the one the test is started in; see
CMakeLists.txt). No X server is named: Qt must open its wayland platform.

The compositor runs in a runtime directory of its own (mode 0700, as the session's is) and is
ended with its helper clients (desktop shell, on-screen keyboard) when the tests are done.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import atspi_view
from atspi_view import CONTROLS, DIALOG, READING, READINGS, act, children, read_tree, wait_for

PROGRAM = None
SOCKET = "adcview-wayland"


def end_with_parent():
    """In the child before exec: the kernel ends it should the test itself be killed."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Weston:
    """Weston with the headless back end, on a socket of its own."""

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="adcview-wayland-")  # mode 0700
        self.log_path = os.path.join(self.runtime, "weston.log")
        environment = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"):
            environment.pop(name, None)
        with open(self.log_path, "w") as log:
            # A session of its own: the compositor and the clients it launches end together.
            self.process = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--socket=" + SOCKET,
                 "--idle-time=0", "--no-config", "--width=1024", "--height=768"],
                env=environment, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True, preexec_fn=end_with_parent)
        try:
            wait_for("Weston's socket", self.listening)
        except AssertionError:
            self.stop()
            raise

    def listening(self):
        if self.process.poll() is not None:
            raise AssertionError("weston ended: " + self.log())
        return os.path.exists(os.path.join(self.runtime, SOCKET))

    def log(self):
        with open(self.log_path) as log:
            return log.read()

    def environment(self):
        """What a program needs to open its windows on this compositor, and only there."""
        return {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": SOCKET}

    def stop(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(10)
        # The clients Weston launched share its process group: make sure none outlives it.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                os.killpg(self.process.pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.1)
        else:
            os.killpg(self.process.pid, signal.SIGKILL)
        shutil.rmtree(self.runtime, ignore_errors=True)


WESTON = None


def changed_from(before, read):
    """A probe for wait_for: what read() gives once it differs from before."""
    return lambda: (lambda now: now if now != before else None)(read())


def platform_plugins(pid):
    """The Qt platform plugins mapped into the process."""
    with open(f"/proc/{pid}/maps") as maps:
        return {os.path.basename(line.split()[-1]) for line in maps
                if "/plugins/platforms/" in line}


def readings(window):
    """The two rows' texts as read now."""
    return [node.name for node in children(read_tree(window), READINGS)]


def buttons(window):
    """Go and Stop as read now, by name."""
    return {node.name: node for node in children(read_tree(window), CONTROLS)}


class WaylandTest(unittest.TestCase):
    def start(self, sim=None):
        """adcview on the compositor, with no X server to fall back on."""
        environment = dict(os.environ)
        environment.pop("DISPLAY", None)
        program = atspi_view.Program(PROGRAM, sim, environment, WESTON.environment(),
                                     stderr=subprocess.PIPE)
        self.addCleanup(lambda: program.process.poll() is None and self.end(program))
        return program

    def end(self, program):
        """Ends the program; what it said on stderr meanwhile."""
        program.process.terminate()
        return program.process.communicate(timeout=10)[1].decode()

    def test_main_window_go_and_stop(self):
        program = self.start()
        window = program.window("MainForm")
        self.assertEqual(platform_plugins(program.process.pid), {"libqwayland-generic.so"})
        self.assertEqual(readings(window), ["Ch 0", "Ch 1"])
        controls = buttons(window)
        self.assertTrue(controls["Go"].enabled)
        self.assertFalse(controls["Stop"].enabled)

        act(controls["Go"], "Press")
        first = wait_for("readings", lambda: (lambda rows: rows if all(
            READING.match(row) for row in rows) else None)(readings(window)))
        self.assertEqual([READING.match(row).group(1) for row in first], ["0", "1"])
        later = wait_for("the readings to move on", changed_from(first, lambda: readings(window)))
        self.assertTrue(all(READING.match(row) for row in later), later)
        controls = buttons(window)
        self.assertFalse(controls["Go"].enabled)
        self.assertTrue(controls["Stop"].enabled)

        act(controls["Stop"], "Press")
        controls = wait_for("Go enabled again",
                            lambda: (lambda now: now if now["Go"].enabled else None)(
                                buttons(window)))
        self.assertFalse(controls["Stop"].enabled)
        stopped = readings(window)
        time.sleep(1.0)  # five ticks' time: polling has stopped, nothing moves
        self.assertEqual(readings(window), stopped)
        self.assertEqual(self.end(program), "")

    def test_device_dialog_then_main_window(self):
        program = self.start("slot2=0x8070:Bench ADC;auto=none")
        dialog = program.window(DIALOG)
        self.assertEqual(platform_plugins(program.process.pid), {"libqwayland-generic.so"})
        self.assertNotIn("MainForm", program.window_titles())
        nodes = read_tree(dialog)
        rows = children(nodes, (DIALOG, "Devices"))
        self.assertEqual([row.name for row in rows],
                         [f"{slot}: <no device at this index>" for slot in range(2)]
                         + ["2: Bench ADC"]
                         + [f"{slot}: <no device at this index>" for slot in range(3, 8)])
        self.assertEqual([row.selected for row in rows], [True] + [False] * 7)
        self.assertEqual(nodes[(DIALOG, "Status")].text,
                         "Select the device you want to work with and click Go.")

        row = (DIALOG, "Devices", "2: Bench ADC")
        act(nodes[row], "Toggle")
        nodes = wait_for("row 2 selected",
                         lambda: (lambda now: now if now[row].selected else None)(
                             read_tree(dialog)))
        act(nodes[(DIALOG, "Actions", "Go")], "Press")
        window = program.window("MainForm")
        wait_for("the dialog to go", lambda: DIALOG not in program.window_titles())
        self.assertEqual(readings(window), ["Ch 0", "Ch 1"])
        self.assertEqual(self.end(program), "")


def main():
    global PROGRAM, WESTON
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    arguments, rest = parser.parse_known_args()
    PROGRAM = arguments.program
    atspi_view.connect()
    WESTON = Weston()
    try:
        result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    finally:
        WESTON.stop()
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
