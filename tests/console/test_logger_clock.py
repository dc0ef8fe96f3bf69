#!/usr/bin/python3
"""adcview-log's rotation and deadlines under a faked clock (libfaketime's faketime): local
midnight, a spring-forward and a fall-back day in Europe/Berlin, and a long run's deadlines with
the clock sped up.

Usage: test_logger_clock.py --program ADCVIEW_LOG [unittest options]
"""

import datetime
import os
import shutil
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
        # The next day's file exists already (an earlier run): it is continued, not emptied.
        earlier = ",".join(support.HEADER) + "\n" + \
            "2026-12-17T00:00:00.000+01:00,0.000,1,0.0000625,2,0.0001250,\n"
        with open(os.path.join(self.folder, "bench-20261217.csv"), "w") as file:
            file.write(earlier)
        self.log("2026-12-16 22:59:58", ["--rotate", "daily", "--interval", "200ms",
                                          "--duration", "4s"])
        files = self.files()
        self.assertEqual(list(files), ["bench-20261216.csv", "bench-20261217.csv"])
        before, after = files["bench-20261216.csv"], files["bench-20261217.csv"]
        self.assertEqual(after.pop(0)[2], "1")  # the earlier run's row, kept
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
        # day (23 h) and the autumn day (25 h) each hold the rows of their own local date, as
        # many as their length gives.
        for start, day, hours in [("2026-03-28 22:50:00", "2026-03-29", 23),
                                  ("2026-10-24 21:50:00", "2026-10-25", 25)]:
            with self.subTest(day=day):
                for name in os.listdir(self.folder):
                    os.remove(os.path.join(self.folder, name))
                self.log(start, ["--rotate", "daily", "--interval", "5min",
                                  "--duration", "%dmin" % (hours * 60 + 30)], speed=6000)
                files = self.files()
                self.assertEqual(len(files), 3, list(files))
                for name, rows in files.items():
                    date = "%s-%s-%s" % (name[6:10], name[10:12], name[12:14])
                    self.assertTrue(all(row[0].startswith(date + "T") for row in rows), name)
                # At this speed a busy machine may miss a few deadlines; a day of 24 hours
                # (288 rows) stays far outside the range either way.
                rows = len(files["bench-%s.csv" % day.replace("-", "")])
                self.assertGreaterEqual(rows, hours * 12 - 6)
                self.assertLessEqual(rows, hours * 12)
                check_scans(self, [row for rows in files.values() for row in rows])


@unittest.skipUnless(shutil.which("faketime"), "faketime (libfaketime) is not installed")
class Deadlines(unittest.TestCase):
    def test_two_minutes_at_200ms_keep_their_deadlines(self):
        folder = tempfile.TemporaryDirectory(prefix="adcview-log-clock-")
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, "bench.csv")
        result = run(["--interval", "200ms", "--duration", "2min", "-o", path],
                     prefix=faked("2026-12-16 11:00:00", 10), timeout=120, **BERLIN)
        self.assertEqual(result.returncode, 0, result.stderr)
        elapsed_ms = [round(float(row[1]) * 1000) for row in read_rows(path)]
        # Every row just after a deadline of the start's grid (a run that slept an interval
        # after each scan would drift through the whole tick), one row per deadline at most
        # (no burst after a late one), hardly any deadline missed.
        late = [ms % 200 for ms in elapsed_ms]
        self.assertLess(sorted(late)[len(late) * 99 // 100], 100, late)
        ticks = [ms // 200 for ms in elapsed_ms]
        self.assertEqual(ticks, sorted(set(ticks)))
        self.assertGreater(ticks[-1], 590)
        self.assertGreater(len(ticks), 570)
        self.assertLessEqual(len(ticks), 600)


if __name__ == "__main__":
    support.main()
