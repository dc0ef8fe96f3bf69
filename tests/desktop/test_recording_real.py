#!/usr/bin/python3
"""Recording to a file in the real program, driven as a person would: the context menu, the save
dialog with a typed path, Go and Stop; the file then read with Python's csv module. Also: kill -9
in the middle of a recording, the file emptied by another program while recorded, a device that
fills up, a folder that cannot be written.

Usage: test_recording_real.py --program ADCVIEW --window-tool WINDOW_TOOL [--wrapper wine]
                              [unittest options]
Runs under the X server and D-Bus session it is started in (see CMakeLists.txt). The full and the
read-only device are small tmpfs mounts in a mount namespace of this test's own (as root). With
--wrapper wine the program is adcview.exe, its save dialog Wine's, and paths are typed as Wine
names them (Z: is the root).
"""

import argparse
import csv
import ctypes
import datetime
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
WINDOW_TOOL = None
WRAPPER = []

HEADER = ["time", "elapsed_s", "ch0_counts", "ch0_volts", "ch1_counts", "ch1_volts", "error"]
CAPTION = "MainForm"
RECORDING = "MainForm \u2014 Recording to "
TIME_FORM = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$")
ELAPSED_FORM = re.compile(r"^\d+\.\d{3}$")


def simulated_counts(scan):
    """What the simulated library reads at scan n (from 1): a 48-scan sine and a 76-scan
    triangle over the whole range."""
    ch0 = math.floor(32767.5 + 32767.5 * math.sin(2.0 * math.pi * (scan % 48) / 48.0) + 0.5)
    phase = scan % 76
    ch1 = (phase if phase < 38 else 76 - phase) * 65535 // 38
    return ch0, ch1


def exact_volts(count):
    tenth_microvolts = count * 625
    return "%d.%07d" % divmod(tenth_microvolts, 10_000_000)


def scan_of(row):
    """The scan whose counts a row holds: the two waves repeat together only after 1824 scans,
    more than any run here makes."""
    counts = (int(row[2]), int(row[4]))
    return next(scan for scan in range(1, 1825) if simulated_counts(scan) == counts)


def wait_for_lines(path, count, timeout=20.0):
    """Waits until the file holds more than count lines."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path, "rb") as file:
                if file.read().count(b"\n") > count:
                    return
        except FileNotFoundError:
            pass
        time.sleep(0.02)
    raise AssertionError("%s did not reach %d lines" % (path, count))


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True,
                          timeout=10).stdout.strip()


def find_window(title, timeout=10.0, process=None):
    """The id of a visible window with exactly this title, or None (at once when process, the
    program that would show it, has ended)."""
    deadline = time.monotonic() + timeout
    while True:
        found = xdotool("search", "--onlyvisible", "--name", "^" + re.escape(title) + "$")
        if found:
            return found.splitlines()[-1]
        if time.monotonic() > deadline or (process and process.poll() is not None):
            return None
        time.sleep(0.05)


def key(window, *keys):
    xdotool("windowfocus", "--sync", window)
    time.sleep(0.1)
    xdotool("key", "--clearmodifiers", *keys)


def grab(window, path):
    subprocess.run([WINDOW_TOOL, "grab", window, path], check=True, timeout=20)
    with open(path, "rb") as picture:
        return picture.read()


def read_rows(path):
    """The file's rows after its header; fails on a partial last line."""
    with open(path, "rb") as raw:
        content = raw.read()
    assert content.endswith(b"\n"), "the file ends within a line: %r" % content[-80:]
    with open(path, newline="", encoding="utf-8") as text:
        lines = list(csv.reader(text))
    assert lines[0] == HEADER, lines[0]
    for row in lines[1:]:
        assert len(row) == 7, row
        assert TIME_FORM.match(row[0]), row
        assert ELAPSED_FORM.match(row[1]), row
    return lines[1:]


def traced_calls(trace):
    """strace's lines, a call that another thread interrupted joined with its resumption."""
    pending = {}
    with open(trace, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            thread, rest = line.rstrip("\n").split(" ", 1)
            rest = rest.lstrip()
            if rest.endswith("<unfinished ...>"):
                pending[thread] = rest[: -len("<unfinished ...>")].rstrip()
                continue
            resumed = re.match(r"^\S+ <\.\.\. \w+ resumed>(.*)$", rest)
            if resumed and thread in pending:
                rest = pending.pop(thread) + resumed.group(1)
            yield rest


class PrivateMounts:
    """Small tmpfs mounts seen only by this test and the programs it starts."""
    available = None

    @classmethod
    def enter(cls):
        if cls.available is None:
            libc = ctypes.CDLL(None, use_errno=True)
            CLONE_NEWNS = 0x00020000
            cls.available = os.geteuid() == 0 and libc.unshare(CLONE_NEWNS) == 0 and \
                subprocess.run(["mount", "--make-rprivate", "/"]).returncode == 0
        return cls.available

    @staticmethod
    def mount(folder, options):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder], check=True)

    @staticmethod
    def unmount(folder):
        subprocess.run(["umount", folder], check=False)


class Adcview:
    """The program with the simulated device library; ended when the test is over."""

    def __init__(self, test, simulator="slot0=0x8070:Bench ADC", prefix=()):
        environment = dict(os.environ)
        environment.pop("QT_QPA_PLATFORM", None)
        environment["KORVEX_SIM"] = simulator
        if "strace" in prefix:
            # The leak check of a sanitizer build cannot run under ptrace; the rest of it can.
            environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        test.addCleanup(self.end)
        # A program the X server turned away at connection (status 1, "could not connect to
        # display") said so as it should and is started once more. Seen while the tests shared
        # display numbers (xvfb-run -a), before each session had a server of its own.
        for attempt in range(2):
            # A group of its own: a wrapper (strace) and the program end together.
            self.process = subprocess.Popen([*prefix, *WRAPPER, PROGRAM], env=environment,
                                            stderr=subprocess.PIPE, text=True,
                                            start_new_session=True)
            # Generous: under strace and the sanitizers on a busy machine start-up takes seconds.
            self.window = find_window(CAPTION, timeout=60.0, process=self.process)
            if self.window or self.process.poll() is None:
                break
            said = self.process.stderr.read()
            if attempt == 0 and self.process.returncode == 1 and \
                    "could not connect to display" in said:
                print("adcview: the display turned the connection away; started again. It said: "
                      + said.strip(), file=sys.stderr)
                continue
            test.fail("adcview ended with status %d before its window: %s"
                      % (self.process.returncode, said))
        test.assertTrue(self.window, "no main window")

    def end(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.communicate(timeout=20)

    def menu_second_item(self):
        """Opens the context menu from the keyboard (Shift+F10) and chooses its second item:
        after Trend (active as the menu opens) comes Record to File... or, while recording, Stop
        Recording."""
        key(self.window, "shift+F10")
        time.sleep(0.3)
        xdotool("key", "Down", "Return")

    def record_to(self, path, test):
        """Record to File... from the menu, the path typed into the save dialog."""
        self.menu_second_item()
        dialog = find_window("Record to File")
        test.assertTrue(dialog, "no save dialog")
        # The proposed name selected, to be typed over (Wine's field knows no Ctrl+A).
        key(dialog, "End", "shift+Home")
        typed = "Z:" + path.replace("/", "\\") if WRAPPER else path
        xdotool("type", "--delay", "80", typed)
        time.sleep(0.3)
        xdotool("key", "Return")

    def stop_recording(self):
        self.menu_second_item()

    def wait_caption(self, title, timeout=10.0):
        return find_window(title, timeout)

    def close(self, test):
        subprocess.run([WINDOW_TOOL, "close", self.window], check=True, timeout=20)
        _, errors = self.process.communicate(timeout=30)
        test.assertEqual(self.process.returncode, 0, errors)


def expect_simulated(test, rows, first_scan=1):
    """Each good row holds the simulator's counts and exact volts of its scan, from first_scan."""
    for scan, row in enumerate(rows, start=first_scan):
        ch0, ch1 = simulated_counts(scan)
        test.assertEqual(row[2:], [str(ch0), exact_volts(ch0), str(ch1), exact_volts(ch1), ""],
                         "scan %d" % scan)


class RecordingTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="adcview-recording-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def test_record_a_few_seconds(self):
        """The plain case, on both systems: a recording over a few seconds of polling."""
        path = os.path.join(self.folder, "plain run.csv")
        adcview = Adcview(self)
        before_start = time.monotonic()
        adcview.record_to(path, self)
        self.assertTrue(adcview.wait_caption(RECORDING + "plain run.csv", 20),
                        "no recording caption; files: %s" % os.listdir(self.folder))
        key(adcview.window, "Return")  # Go
        time.sleep(3)
        key(adcview.window, "Escape")  # Stop
        adcview.stop_recording()
        self.assertTrue(adcview.wait_caption(CAPTION), "the caption did not come back")
        recorded_within = time.monotonic() - before_start
        grab(adcview.window, os.path.join(self.folder, "after.png"))
        adcview.close(self)

        rows = read_rows(path)
        self.assertGreaterEqual(len(rows), 10)
        expect_simulated(self, rows)
        elapsed = [float(row[1]) for row in rows]
        self.assertEqual(elapsed, sorted(elapsed))
        self.assertGreater(elapsed[0], 0.15)
        # Counted from the recording's start: no row can be later than the recording's end.
        self.assertLess(elapsed[-1], recorded_within)
        times = [datetime.datetime.fromisoformat(row[0]) for row in rows]
        self.assertEqual(times, sorted(times))

    def test_record_while_polling(self):
        """Rows per scan with the simulator's values, a failed scan's row, the gap while stopped;
        every row one write of its own, the data synced every 5 s and at Stop itself, before Stop
        Recording."""
        scans = os.path.join(self.folder, "scans.txt")
        trace = os.path.join(self.folder, "trace.txt")
        path = os.path.join(self.folder, "bench run.csv")
        adcview = Adcview(self, "slot0=0x8070:Bench ADC;error=4294967295@8;record=" + scans,
                          prefix=["strace", "-f", "-qq", "-y", "-ttt", "-s", "256", "-o", trace,
                                  "-e", "trace=write,fdatasync"])
        adcview.record_to(path, self)
        self.assertTrue(adcview.wait_caption(RECORDING + "bench run.csv"), "no recording caption")
        self.assertEqual(read_rows(path), [])

        key(adcview.window, "Return")  # Go
        box = find_window("ADC_GetScan Error", 10)
        self.assertTrue(box, "no box for scan 8")
        key(box, "Return")
        time.sleep(0.8)  # stopped: no rows
        key(adcview.window, "Return")  # Go
        time.sleep(6.5)  # more than the longest time between syncs
        before_stop = time.time()  # strace's clock
        key(adcview.window, "Escape")  # Stop
        time.sleep(1.5)  # the file must be on the disk at Stop, not only when the recording ends
        before_stop_recording = time.time()
        adcview.stop_recording()
        self.assertTrue(adcview.wait_caption(CAPTION), "the caption did not come back")
        adcview.close(self)

        with open(scans) as scan_times:
            scan_count = len(scan_times.read().split())
        rows = read_rows(path)
        self.assertEqual(len(rows), scan_count)
        self.assertGreater(scan_count, 30)
        for scan, row in enumerate(rows, start=1):
            if scan == 8:
                self.assertEqual(row[2:], ["", "", "", "", "4294967295"])
                continue
            ch0, ch1 = simulated_counts(scan)
            self.assertEqual(row[2:], [str(ch0), exact_volts(ch0), str(ch1), exact_volts(ch1),
                                       ""], "scan %d" % scan)
        elapsed = [float(row[1]) for row in rows]
        self.assertEqual(elapsed, sorted(elapsed))
        self.assertGreater(elapsed[8] - elapsed[7], 0.8)  # the stop shows
        times = [datetime.datetime.fromisoformat(row[0]) for row in rows]
        self.assertEqual(times, sorted(times))
        self.assertLess(abs((times[-1] - times[0]).total_seconds() - (elapsed[-1] - elapsed[0])),
                        0.5)

        # What reached the system: one write per line, whole; a sync within 5 s of each row
        # while polling, and one after the last.
        writes, syncs = [], []
        for line in traced_calls(trace):
            if path not in line:
                continue
            stamp = float(line.split()[0])
            if " write(" in line:
                match = re.search(r'"(.*)", (\d+)\) += (\d+)$', line)
                self.assertTrue(match, line)
                self.assertEqual(match.group(2), match.group(3), line)
                self.assertTrue(match.group(1).endswith("\\n"), line)
                self.assertEqual(match.group(1).count("\\n"), 1, line)
                writes.append(stamp)
            elif " fdatasync(" in line:
                self.assertTrue(line.endswith("= 0"), line)
                syncs.append(stamp)
        self.assertEqual(len(writes), scan_count + 1)
        self.assertTrue(syncs and syncs[-1] > writes[-1],
                        "no sync after the last row: syncs %s, writes %s" % (syncs, writes[-3:]))
        self.assertTrue(any(max(writes[-1], before_stop) < sync < before_stop_recording
                            for sync in syncs),
                        "no sync at Stop (%.3f) before Stop Recording (%.3f): syncs %s, writes %s"
                        % (before_stop, before_stop_recording, syncs[-3:], writes[-3:]))
        second_stretch = writes[9:]
        self.assertTrue(any(second_stretch[0] < sync < second_stretch[-1] for sync in syncs),
                        "no sync while polling for 6.5 s")
        for write in writes[1:]:
            self.assertLess(min(s for s in syncs if s >= write) - write, 5.3)

    def test_kill_leaves_whole_rows(self):
        """kill -9 in the middle of a recording: every row that is there is whole; the name
        with spaces and letters beyond ASCII is the file's name as given."""
        name = "Gr\u00f6\u00dfe M\u00e4rz \u00fcber.csv"
        # A keyboard with these letters each on a key of its own, which xdotool types reliably.
        layout = re.search(r"layout:\s*(\S+)", subprocess.run(
            ["setxkbmap", "-query"], capture_output=True, text=True, check=True).stdout).group(1)
        subprocess.run(["setxkbmap", "de"], check=True)
        self.addCleanup(subprocess.run, ["setxkbmap", layout], check=True)
        path = os.path.join(self.folder, name)
        adcview = Adcview(self)
        # xdotool now and then loses a letter beyond ASCII on its way through the X server:
        # what was recorded under a mistyped name is stopped and typed again.
        for attempt in range(3):
            adcview.record_to(path, self)
            if adcview.wait_caption(RECORDING + name, 3) or attempt == 2:
                break
            adcview.stop_recording()
            self.assertTrue(adcview.wait_caption(CAPTION), "the caption did not come back")
            for mistyped in os.listdir(self.folder):
                os.remove(os.path.join(self.folder, mistyped))
        self.assertTrue(adcview.wait_caption(RECORDING + name, 1),
                        "no recording caption; files: %s" % os.listdir(self.folder))
        key(adcview.window, "Return")
        time.sleep(2.3)
        os.kill(adcview.process.pid, signal.SIGKILL)
        adcview.process.wait(timeout=10)
        self.assertIn(name, os.listdir(self.folder))
        rows = read_rows(path)
        self.assertGreaterEqual(len(rows), 8)
        expect_simulated(self, rows)

    def test_file_emptied_while_recording(self):
        """Another program empties the file while it is recorded (logrotate's copytruncate,
        "> file"), on both systems: the rows go on at the file's start, after the header again,
        with no NUL bytes where the file was, and every scan after that in order."""
        path = os.path.join(self.folder, "emptied.csv")
        adcview = Adcview(self)
        adcview.record_to(path, self)
        self.assertTrue(adcview.wait_caption(RECORDING + "emptied.csv", 20),
                        "no recording caption; files: %s" % os.listdir(self.folder))
        key(adcview.window, "Return")  # Go
        wait_for_lines(path, 6)
        os.truncate(path, 0)
        wait_for_lines(path, 6)
        key(adcview.window, "Escape")  # Stop
        adcview.stop_recording()
        self.assertTrue(adcview.wait_caption(CAPTION), "the caption did not come back")
        adcview.close(self)

        with open(path, "rb") as file:
            self.assertNotIn(b"\0", file.read())
        rows = read_rows(path)
        self.assertGreaterEqual(len(rows), 6)
        first = scan_of(rows[0])
        self.assertGreater(first, 6)
        expect_simulated(self, rows, first)

    def test_close_while_recording(self):
        """Closing the main window while polling and recording ends the program normally with
        the file finished: whole rows, the last one synced before the program ended."""
        path = os.path.join(self.folder, "closed.csv")
        trace = os.path.join(self.folder, "trace.txt")
        adcview = Adcview(self, prefix=["strace", "-f", "-qq", "-y", "-o", trace,
                                        "-e", "trace=fdatasync,close"])
        adcview.record_to(path, self)
        self.assertTrue(adcview.wait_caption(RECORDING + "closed.csv"), "no recording caption")
        key(adcview.window, "Return")
        time.sleep(1.5)
        adcview.close(self)
        self.assertGreaterEqual(len(read_rows(path)), 5)
        calls = [line.split("(")[0] for line in traced_calls(trace) if path in line]
        self.assertEqual(calls[-2:], ["fdatasync", "close"])

    def test_full_device(self):
        """A device that fills up: the recording ends with a box, polling goes on beneath it and
        after, the file holds whole rows only."""
        if not PrivateMounts.enter():
            self.skipTest("no private mounts: not root, or no mount namespaces here")
        small = os.path.join(self.folder, "small")
        PrivateMounts.mount(small, "size=4k")
        self.addCleanup(PrivateMounts.unmount, small)
        path = os.path.join(small, "full.csv")
        adcview = Adcview(self)
        adcview.record_to(path, self)
        self.assertTrue(adcview.wait_caption(RECORDING + "full.csv"), "no recording caption")
        key(adcview.window, "Return")
        box = find_window("Recording Stopped", 40)
        self.assertTrue(box, "no box when the device was full")
        self.assertTrue(find_window(CAPTION, 1), "the caption did not come back")
        first = grab(adcview.window, os.path.join(self.folder, "beneath-1.png"))
        time.sleep(0.7)
        second = grab(adcview.window, os.path.join(self.folder, "beneath-2.png"))
        self.assertNotEqual(first, second, "the rows stood still beneath the box")
        key(box, "Return")
        time.sleep(0.7)
        third = grab(adcview.window, os.path.join(self.folder, "after.png"))
        self.assertNotEqual(second, third, "polling did not go on")

        rows = read_rows(path)
        self.assertGreater(len(rows), 40)
        expect_simulated(self, rows)
        self.assertLessEqual(os.path.getsize(path), 4096)
        adcview.close(self)

    def test_folder_that_cannot_be_written(self):
        """A read-only folder: the box, no file, and polling as before."""
        if not PrivateMounts.enter():
            self.skipTest("no private mounts: not root, or no mount namespaces here")
        locked = os.path.join(self.folder, "locked")
        PrivateMounts.mount(locked, "ro,size=4k")
        self.addCleanup(PrivateMounts.unmount, locked)
        adcview = Adcview(self)
        key(adcview.window, "Return")  # Go
        adcview.record_to(os.path.join(locked, "nope.csv"), self)
        box = find_window("Cannot Record", 10)
        self.assertTrue(box, "no box for a folder that cannot be written")
        self.assertEqual(os.listdir(locked), [])
        self.assertTrue(find_window(CAPTION, 1))
        first = grab(adcview.window, os.path.join(self.folder, "beneath-1.png"))
        time.sleep(0.7)
        second = grab(adcview.window, os.path.join(self.folder, "beneath-2.png"))
        self.assertNotEqual(first, second, "the rows stood still beneath the box")
        key(box, "Return")
        adcview.close(self)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--window-tool", required=True)
    parser.add_argument("--wrapper", default="")
    options, rest = parser.parse_known_args()
    PROGRAM, WINDOW_TOOL = options.program, options.window_tool
    WRAPPER = options.wrapper.split()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
