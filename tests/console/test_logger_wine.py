#!/usr/bin/python3
"""adcview-log.exe under Wine with the simulated korvex.dll beside it: rows, --list, a bad option's
message and status, a reader of standard output that goes away, the file emptied by another
program while it is written (and cmd's "> file" refused), and Ctrl+C, Ctrl+Break, the console's
closing, logoff and shutdown as clean
stops.

Usage: test_logger_wine.py --program ADCVIEW_LOG_EXE --console-event CONSOLE_EVENT_EXE
                           --empty-file EMPTY_FILE_EXE [unittest options]
Paths are given as Unix paths: Wine's current drive (Z:) is the root, so the program reads them
as they are.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import logger_support as support
from logger_support import check_scans, read_rows, scan_of, wait_for_rows

WINE = ["wine"]
CONSOLE_EVENT = None  # set from --console-event
EMPTY_FILE = None  # set from --empty-file


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def windows_program(arguments):
    """Runs a Windows program to its end: its status and what it said."""
    return subprocess.run([*WINE, *arguments], capture_output=True, text=True, timeout=60,
                          env=dict(os.environ, WINEDEBUG="-all"))


def end(process):
    """Ends the logger if a test left it running."""
    if process.poll() is None:
        process.kill()
        process.communicate()


class UnderWine(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="adcview-log-wine-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def test_rows_hold_the_simulated_scans(self):
        path = os.path.join(self.folder, "bench.csv")
        result = support.run(["--interval", "20ms", "--count", "20", "-o", path], prefix=WINE,
                             timeout=120, WINEDEBUG="-all")
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = read_rows(path)
        self.assertEqual(len(rows), 20)
        check_scans(self, rows)

    def test_list(self):
        result = support.run(["--list"], prefix=WINE, timeout=120, WINEDEBUG="-all")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines()[0], "0: Bench ADC")
        self.assertEqual(result.stdout.splitlines()[-1], "automatic device: Bench ADC")

    def test_a_bad_option(self):
        result = support.run(["-o", os.path.join(self.folder, "x.csv"), "--interval", "5ms"],
                             prefix=WINE, timeout=120, WINEDEBUG="-all")
        self.assertEqual(result.returncode, 64)
        self.assertEqual(result.stderr.strip().splitlines()[-1],
                         "adcview-log: --interval: '5ms' is outside 10 ms to 1 h "
                         "(see adcview-log --help)")

    def test_ctrl_c_is_a_clean_stop(self):
        path = os.path.join(self.folder, "bench.csv")
        process = support.start(["--interval", "20ms", "-o", path], prefix=WINE,
                                WINEDEBUG="-all")
        wait_for_rows(path, 10, timeout=60)
        status, _, err = support.stop(process, signal.SIGINT, timeout=60)
        self.assertEqual(status, 0, err)
        self.assertIn("stopped by Ctrl+C", err)
        check_scans(self, read_rows(path))

    def test_a_reader_that_goes_away_ends_the_run_with_one_line(self):
        process = support.start(["--interval", "20ms", "-o", "-"], prefix=WINE, WINEDEBUG="-all")
        support.check_reader_gone(self, *support.read_then_close(process, 3))

    def test_a_file_emptied_under_the_logger_starts_again_with_the_header(self):
        """The file emptied while adcview-log.exe holds it open, with and without --rotate: by a
        Linux program (truncate), and by a Windows one that shares writing (as a log rotator
        must, since the logger holds the file for writing). The rows go on at the file's start
        after the header again, with no NUL bytes where the old rows were."""
        for rotation in [[], ["--rotate", "daily"]]:
            for emptier in ["truncate", "empty_file"]:
                with self.subTest(rotation=rotation, emptier=emptier):
                    folder = os.path.join(self.folder, "%s-%s" % (emptier, len(rotation)))
                    os.mkdir(folder)
                    output = os.path.join(folder, "bench-%Y%m%d.csv" if rotation else "bench.csv")
                    process = support.start(["--interval", "20ms", *rotation, "-o", output],
                                            prefix=WINE, WINEDEBUG="-all")
                    try:
                        path = self.only_file(folder)
                        wait_for_rows(path, 10, timeout=60)
                        if emptier == "truncate":
                            os.truncate(path, 0)
                        else:
                            emptied = windows_program([EMPTY_FILE, windows_path(path)])
                            self.assertEqual(emptied.returncode, 0, emptied.stderr)
                        wait_for_rows(path, 10, timeout=60)
                        status, _, err = support.stop(process, signal.SIGINT, timeout=60)
                    finally:
                        end(process)
                    self.assertEqual(status, 0, err)
                    rows = read_rows(path)  # the header first, whole rows, no NUL bytes
                    first = scan_of(rows[0])
                    self.assertGreater(first, 10)
                    check_scans(self, rows, first_scan=first)
                    self.assertEqual(os.listdir(folder), [os.path.basename(path)])

    def test_cmd_cannot_empty_the_file(self):
        """cmd's "> file" asks for writing without sharing it, which the system refuses while
        the logger holds the file: the file goes on untouched, every scan in it."""
        path = os.path.join(self.folder, "bench.csv")
        process = support.start(["--interval", "20ms", "-o", path], prefix=WINE,
                                WINEDEBUG="-all")
        try:
            wait_for_rows(path, 10, timeout=60)
            emptied = windows_program(["cmd", "/c", "type nul > " + windows_path(path)])
            with open(path, encoding="utf-8") as file:
                lines = file.read().count("\n")
            wait_for_rows(path, lines + 5, timeout=60)
            status, _, err = support.stop(process, signal.SIGINT, timeout=60)
        finally:
            end(process)
        self.assertEqual(emptied.stderr.strip(), "Sharing violation.")
        self.assertEqual(status, 0, err)
        rows = read_rows(path)
        self.assertGreater(len(rows), lines)
        check_scans(self, rows)

    def only_file(self, folder):
        """The one file in the folder, once the program has made it."""
        deadline = time.monotonic() + 60
        while not os.listdir(folder) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(len(os.listdir(folder)), 1, os.listdir(folder))
        return os.path.join(folder, os.listdir(folder)[0])

    def test_console_events_are_clean_stops(self):
        """Wine sends none of these itself (closing its console window ends the program outright,
        and Ctrl+Break never arrives): console_event delivers each as Windows does and, for the
        last three, ends the program as Windows does once the handler returns."""
        for event, name in [("break", "Ctrl+Break"), ("close", "the console's closing"),
                            ("logoff", "logoff"), ("shutdown", "shutdown")]:
            with self.subTest(event=event):
                path = os.path.join(self.folder, event + ".csv")
                process = support.start(["--interval", "20ms", "-o", path], prefix=WINE,
                                        WINEDEBUG="-all")
                try:
                    wait_for_rows(path, 10, timeout=60)
                    sent = subprocess.run([*WINE, CONSOLE_EVENT, event, "adcview-log.exe"],
                                          capture_output=True, text=True, timeout=60,
                                          env=dict(os.environ, WINEDEBUG="-all"))
                    _, err = process.communicate(timeout=60)
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.communicate()
                self.assertEqual(sent.returncode, 0, sent.stderr)
                self.assertEqual(process.returncode, 0, err)
                self.assertRegex(err.strip().splitlines()[-1],
                                 r"^adcview-log: stopped by %s; \d+ rows written, 0 failed "
                                 r"scans$" % re.escape(name))
                check_scans(self, read_rows(path))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--console-event", required=True)
    parser.add_argument("--empty-file", required=True)
    known, sys.argv[1:] = parser.parse_known_args()
    CONSOLE_EVENT = known.console_event
    EMPTY_FILE = known.empty_file
    support.main()
