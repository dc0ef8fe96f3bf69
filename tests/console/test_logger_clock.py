#!/usr/bin/python3
"""adcview-log's rotation and deadlines under a faked clock (libfaketime's faketime): local
midnight, a spring-forward and a fall-back day in Europe/Berlin, and a long run's deadlines with
the clock sped up.

Usage: test_logger_clock.py --program ADCVIEW_LOG [unittest options]
"""

import argparse
import datetime
import os
import shutil
import sys
import tempfile
import time
import unittest

import logger_support as support
from logger_support import check_scans, read_rows, run

BERLIN = {"TZ": "Europe/Berlin"}


def faked(start_utc, speed=None):
    """The faketime command line for a clock that starts at start_utc ("2026-10-25 00:59:58",
    UTC: a local time can be ambiguous) and runs at speed times the real one."""
    start = datetime.datetime.fromisoformat(start_utc).replace(tzinfo=datetime.timezone.utc)
    offset = round(start.timestamp() - time.time())
    return ["faketime", "-f", "%+ds%s" % (offset, " x%d" % speed if speed else "")]


@unittest.skipUnless(shutil.which("faketime"), "faketime (libfaketime) is not installed")
class Rotation(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="adcview-log-clock-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def log(self, start, arguments, speed=None):
        result = run(["-o", os.path.join(self.folder, "bench-%Y%m%d-%H.csv")
                      if "hourly" in arguments else
                      os.path.join(self.folder, "bench-%Y%m%d.csv"), *arguments],
                     prefix=faked(start, speed), timeout=120, **BERLIN)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def files(self):
        return {name: read_rows(os.path.join(self.folder, name))
                for name in sorted(os.listdir(self.folder))}

    def test_midnight_starts_the_next_days_file(self):
        self.log("2026-12-16 22:59:58", ["--rotate", "daily", "--interval", "200ms",
                                          "--duration", "4s"])
        files = self.files()
        self.assertEqual(list(files), ["bench-20261216.csv", "bench-20261217.csv"])
        before, after = files["bench-20261216.csv"], files["bench-20261217.csv"]
        self.assertTrue(all(row[0].startswith("2026-12-16T23:59:5") for row in before))
        self.assertTrue(after[0][0].startswith("2026-12-17T00:00:00."), after[0][0])
        self.assertEqual(len(before) + len(after), 20)
        check_scans(self, before + after)  # none lost, none twice across the boundary

    def test_spring_forward_skips_the_missing_hour(self):
        self.log("2026-03-29 00:59:58", ["--rotate", "hourly", "--interval", "200ms",
                                          "--duration", "4s"])
        files = self.files()
        self.assertEqual(list(files), ["bench-20260329-01.csv", "bench-20260329-03.csv"])
        before, after = files["bench-20260329-01.csv"], files["bench-20260329-03.csv"]
        self.assertTrue(before[-1][0].startswith("2026-03-29T01:59:59."), before[-1][0])
        self.assertTrue(before[-1][0].endswith("+01:00"))
        self.assertTrue(after[0][0].startswith("2026-03-29T03:00:00."), after[0][0])
        self.assertTrue(after[0][0].endswith("+02:00"))
        check_scans(self, before + after)

    def test_fall_back_continues_the_repeated_hour(self):
        # From 02:59:58 summer time on into 02:00 winter time, and a new run at 02:30 winter
        # time: the repeated hour's file is continued, never emptied.
        self.log("2026-10-25 00:59:58", ["--rotate", "hourly", "--interval", "200ms",
                                          "--duration", "4s"])
        files = self.files()
        self.assertEqual(list(files), ["bench-20261025-02.csv"])
        rows = files["bench-20261025-02.csv"]
        self.assertTrue(rows[0][0].endswith("+02:00"))
        self.assertTrue(rows[-1][0].startswith("2026-10-25T02:00:0"), rows[-1][0])
        self.assertTrue(rows[-1][0].endswith("+01:00"))
        check_scans(self, rows)
        self.log("2026-10-25 01:30:00", ["--rotate", "hourly", "--append", "--interval", "200ms",
                                          "--count", "3"])
        again = self.files()["bench-20261025-02.csv"]
        self.assertEqual(again[:len(rows)], rows)
        self.assertEqual(len(again), len(rows) + 3)

    def test_days_of_23_and_25_hours_rotate_at_local_midnight(self):
        # Whole days at a row every 5 minutes, the clock 6000 times the real one: the spring
        # day (23 h) and the autumn day (25 h) each end at their own local midnight.
        for start, day, hours in [("2026-03-28 22:59:30", "20260329", 23),
                                  ("2026-10-24 21:59:30", "20261025", 25)]:
            with self.subTest(day=day):
                for name in os.listdir(self.folder):
                    os.remove(os.path.join(self.folder, name))
                self.log(start, ["--rotate", "daily", "--interval", "5min",
                                  "--duration", "%dmin" % (hours * 60 + 10)], speed=6000)
                rows = self.files()["bench-%s.csv" % day]
                self.assertTrue(rows[0][0].startswith(day[:4] + "-" + day[4:6] + "-" + day[6:]
                                                      + "T00:00:"), rows[0][0])
                self.assertEqual(len(rows), hours * 12)


@unittest.skipUnless(shutil.which("faketime"), "faketime (libfaketime) is not installed")
class Deadlines(unittest.TestCase):
    def test_ten_minutes_at_200ms_with_the_clock_sped_up(self):
        folder = tempfile.TemporaryDirectory(prefix="adcview-log-clock-")
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, "bench.csv")
        result = run(["--interval", "200ms", "--duration", "10min", "-o", path],
                     prefix=faked("2026-12-16 11:00:00", 50), timeout=120, **BERLIN)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = read_rows(path)
        # Each row on its own deadline: row n's elapsed time within one tick of n x 200 ms,
        # and (missed ticks skipped, not caught up) no more rows than deadlines.
        self.assertLessEqual(len(rows), 3000)
        self.assertGreaterEqual(len(rows), 2900)
        ticks = [round(float(row[1]) / 0.2) for row in rows]
        self.assertEqual(ticks, sorted(set(ticks)))
        for row, tick in zip(rows, ticks):
            self.assertLess(abs(float(row[1]) - tick * 0.2), 0.2, row)
        self.assertGreaterEqual(ticks[-1], 2990)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    arguments, rest = parser.parse_known_args()
    support.PROGRAM = arguments.program
    unittest.main(argv=[sys.argv[0], *rest])
