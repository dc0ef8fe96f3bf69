#!/usr/bin/python3
"""adcview-log as a real process against the simulated library: the rows and their values, a
pipe, the device choice, every bad option, the stop paths, a file shortened by another program
while it is written, SIGHUP, and a disk that fills up.

Usage: test_logger.py --program ADCVIEW_LOG [unittest options]
The full and the read-only folder are small tmpfs mounts in a mount namespace of this test's own
(as root); where there is none, those cases are skipped.
"""

import csv
import ctypes
import os
import pty
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import logger_support as support
from logger_support import check_scans, read_rows, run, scan_of, start, stop, wait_for_rows

TIME_FORM = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$")


class Folder(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="adcview-log-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def path(self, name):
        return os.path.join(self.folder, name)


class Rows(Folder):
    def test_rows_hold_the_simulated_scans_and_the_failed_one(self):
        path = self.path("bench.csv")
        result = run(["--interval", "10ms", "--count", "30", "-o", path],
                     simulator=support.ONE_DEVICE + ";error=7@5")
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = read_rows(path)
        self.assertEqual(len(rows), 30)
        check_scans(self, rows[:4])
        self.assertEqual(rows[4][2:], ["", "", "", "", "7"])  # the failed scan's error row
        check_scans(self, rows[5:], first_scan=6)
        for row in rows:
            self.assertRegex(row[0], TIME_FORM)
        elapsed = [float(row[1]) for row in rows]
        self.assertEqual(elapsed, sorted(elapsed))
        self.assertIn("scan failed: error 7 from ADC_GetScan; logging goes on", result.stderr)
        self.assertIn("readings resumed after 1 failed scans", result.stderr)
        self.assertIn("done: the count is reached; 30 rows written, 1 failed scans", result.stderr)
        self.assertEqual(result.stdout, "")

    def test_stop_on_error_ends_at_the_first_failed_scan(self):
        path = self.path("bench.csv")
        result = run(["--interval", "10ms", "--stop-on-error", "-o", path],
                     simulator=support.ONE_DEVICE + ";error=9@3")
        self.assertEqual(result.returncode, 69, result.stderr)
        rows = read_rows(path)
        self.assertEqual([row[6] for row in rows], ["", "", "9"])
        self.assertIn("error 9", result.stderr.splitlines()[-1])

    def test_duration_ends_the_run_on_its_deadlines(self):
        path = self.path("bench.csv")
        result = run(["--interval", "50ms", "--duration", "1s", "-o", path])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(read_rows(path)), 20)  # deadlines 0, 50, ... 950 ms

    def test_append_continues_a_recording_after_its_header(self):
        path = self.path("bench.csv")
        self.assertEqual(run(["--interval", "10ms", "--count", "3", "-o", path]).returncode, 0)
        result = run(["--interval", "10ms", "--count", "2", "--append", "-o", path])
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = read_rows(path)
        self.assertEqual(len(rows), 5)
        check_scans(self, rows[:3])
        check_scans(self, rows[3:])  # a new run of the library: scans from 1 again

    def test_standard_output_pipes_whole_rows_into_csv(self):
        process = start(["--interval", "10ms", "--count", "40", "-o", "-"])
        rows = list(csv.reader(process.stdout))
        process.wait(timeout=20)
        self.assertEqual(process.returncode, 0, process.stderr.read())
        self.assertEqual(rows[0], support.HEADER)
        self.assertEqual(len(rows), 41)
        check_scans(self, rows[1:])
        process.stderr.close()
        process.stdout.close()

    def test_a_reader_that_goes_away_ends_the_run_with_one_line(self):
        process = start(["--interval", "10ms", "-o", "-"])
        support.check_reader_gone(self, *support.read_then_close(process, 3))


# Slots 0 and 5 hold a compatible product, 2 another one, 4 one that does not answer.
SLOTS = "slot0=0x8070:Bench ADC;slot2=0x1234:Scope;slot5=0x8037:Rig ADC;auto=2"


class StatusLine(Folder):
    def test_a_terminal_gets_a_line_redrawn_in_place(self):
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        process = subprocess.Popen(
            [support.PROGRAM, "--interval", "20ms", "--duration", "2500ms", "-o",
             self.path("bench.csv")], stdout=subprocess.DEVNULL, stderr=slave,
            env=support.environment())
        os.close(slave)
        seen = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the terminal's other side is gone
                break
            if not chunk:
                break
            seen += chunk
        self.assertEqual(process.wait(timeout=20), 0)
        text = seen.decode()
        redraws = re.findall(r"\r(\d+) rows, 0 failed \| ch0 \d\.\d{7} V  ch1 \d\.\d{7} V \| "
                             r"0:00:0(\d) \| 0:00:0(\d) left\x1b\[K", text)
        self.assertGreaterEqual(len(redraws), 3, text)
        rows = [int(redraw[0]) for redraw in redraws]
        self.assertEqual(rows, sorted(rows))
        # The time left counts down from the duration's 2.5 s as the time run counts up: whole
        # seconds of each, cut, add up to 1 or 2.
        run_for = [int(redraw[1]) for redraw in redraws]
        left = [int(redraw[2]) for redraw in redraws]
        self.assertEqual(left, sorted(left, reverse=True), text)
        self.assertGreater(left[0], left[-1], text)
        for seconds_run, seconds_left in zip(run_for, left):
            self.assertIn(seconds_run + seconds_left, (1, 2), text)
        # The last lines start on a cleared line, not after the status.
        self.assertIn("\r\x1b[Kadcview-log: done: the duration has passed", text)

    def test_elsewhere_only_whole_lines(self):
        result = run(["--interval", "20ms", "--duration", "1500ms", "-o", self.path("b.csv")])
        self.assertEqual(result.returncode, 0)
        self.assertNotIn("\r", result.stderr)
        self.assertEqual(len(result.stderr.splitlines()), 2, result.stderr)  # start and stop


class Devices(Folder):
    def test_list_prints_the_slots_and_the_automatic_device(self):
        result = run(["--list"], simulator=SLOTS)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "0: Bench ADC",
            "1: <no device at this index>",
            "2: Scope <not for this sample>",
            "3: <no device at this index>",
            "4: <no device at this index>",
            "5: Rig ADC",
            "6: <no device at this index>",
            "7: <no device at this index>",
            "automatic device: Scope <not for this sample>",
        ])

    def test_slot_logs_a_compatible_slot(self):
        path = self.path("rig.csv")
        result = run(["--slot", "5", "--interval", "10ms", "--count", "3", "-o", path],
                     simulator=SLOTS)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("logging slot 5 (Rig ADC) every 10 ms", result.stderr)
        check_scans(self, read_rows(path))

    def test_unusable_devices_say_what_the_slot_holds(self):
        cases = [
            (["--slot", "2"], SLOTS, "--slot 2: the slot holds Scope <not for this sample>"),
            (["--slot", "1"], SLOTS, "--slot 1: the slot holds <no device at this index>"),
            ([], SLOTS, "no compatible automatic device (it is Scope <not for this sample>)"),
            ([], "auto=none", "no compatible automatic device (it is <none: error 2>)"),
        ]
        for arguments, simulator, message in cases:
            with self.subTest(arguments=arguments, simulator=simulator):
                path = self.path("never.csv")
                result = run([*arguments, "-o", path], simulator=simulator)
                self.assertEqual(result.returncode, 69)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(path))


class BadCommandLines(Folder):
    def test_each_bad_option_is_one_line_and_its_status(self):
        existing = self.path("existing.csv")
        with open(existing, "w", encoding="utf-8") as file:
            file.write("not,a,recording\n")
        f = self.path("x.csv")
        cases = [
            ([], 64, "no output given"),
            (["-o", f, "--bogus"], 64, "unknown option '--bogus'"),
            (["-o", f, "extra"], 64, "unexpected argument 'extra'"),
            (["-o"], 64, "option -o needs a value"),
            (["-o", f, "--interval"], 64, "option --interval needs a value"),
            (["-o", f, "--interval", "fast"], 64, "--interval: 'fast' is not a time"),
            (["-o", f, "--interval", "200"], 64, "--interval: '200' is not a time"),
            (["-o", f, "--interval", "0.5ms"], 64, "--interval: '0.5ms' is not a time"),
            (["-o", f, "--interval", "9ms"], 64, "--interval: '9ms' is outside 10 ms to 1 h"),
            (["-o", f, "--interval=61min"], 64, "--interval: '61min' is outside 10 ms to 1 h"),
            (["-o", f, "--duration", "0s"], 64, "--duration: '0s' is not a time"),
            (["-o", f, "--count", "0"], 64, "--count: '0' is not a number of rows"),
            (["-o", f, "--count", "-3"], 64, "--count: '-3' is not a number of rows"),
            (["-o", f, "--slot", "8"], 64, "--slot: '8' is not a slot (0 to 7)"),
            (["-o", f, "--slot", "x"], 64, "--slot: 'x' is not a slot (0 to 7)"),
            (["-o", f, "--list=yes"], 64, "option --list takes no value"),
            (["-o", f, "--rotate", "weekly"], 64, "--rotate: 'weekly' is neither daily nor hourly"),
            (["-o", f, "--rotate", "daily"], 64, "--rotate daily needs the date in the file name"),
            (["-o", self.path("b-%Y%m%d.csv"), "--rotate", "hourly"], 64,
             "--rotate hourly needs the date and the hour"),
            (["-o", self.path("b-%Y%m%d.csv")], 64, "the file name holds date fields"),
            (["-o", self.path("b-%Y%m%d%q.csv"), "--rotate", "daily"], 64, "holds %q"),
            (["-o", f, "--metrics"], 64, "option --metrics needs a value"),
            (["-o", f, "--metrics", "http"], 64,
             "--metrics: 'http' is not [ADDRESS:]PORT: the port is not a number"),
            (["-o", f, "--metrics", "0"], 64, "the port is not a number from 1 to 65535"),
            (["-o", f, "--metrics", "65536"], 64, "the port is not a number from 1 to 65535"),
            (["-o", f, "--metrics", "::1:9464"], 64, "an IPv6 address goes in brackets"),
            (["-o", f, "--metrics", "[::1]"], 64, "needs a port after it"),
            (["-o", f, "--metrics", "[127.0.0.1]:9464"], 64, "is not an IPv6 address"),
            (["-o", f, "--metrics=localhost:9464"], 64, "the address is not an IPv4 address"),
            (["-o", "-", "--append"], 64, "--append continues a file"),
            (["-o", "-", "--rotate", "daily"], 64, "--rotate needs a file"),
            (["-o", existing], 73, existing + " exists; give --append to continue it"),
            (["-o", existing, "--append"], 73, "its first line is not the header"),
            (["-o", self.path("no/such/folder.csv")], 73, "No such file or directory"),
        ]
        for arguments, status, message in cases:
            with self.subTest(arguments=arguments):
                result = run(["--interval", "10ms", "--count", "1", *arguments]
                             if arguments and arguments != ["-o"] else arguments)
                self.assertEqual(result.returncode, status, result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("adcview-log: "), lines[0])
                self.assertIn(message, lines[0])
                self.assertFalse(os.path.exists(f))
        with open(existing, encoding="utf-8") as file:
            self.assertEqual(file.read(), "not,a,recording\n")  # refused, never touched

    def test_help_and_version(self):
        result = run(["--help"])
        self.assertEqual(result.returncode, 0)
        self.assertIn("Usage: adcview-log", result.stdout)
        self.assertIn("--rotate daily|hourly", result.stdout)
        self.assertIn("--metrics [ADDRESS:]PORT", result.stdout)
        result = run(["--version"])
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"^adcview-log \d+\.\d+\.\d+\n$")


class StopPaths(Folder):
    def test_sigint_and_sigterm_finish_the_row_and_exit_0(self):
        for how, name in [(signal.SIGINT, "SIGINT"), (signal.SIGTERM, "SIGTERM")]:
            with self.subTest(signal=name):
                path = self.path(name + ".csv")
                process = start(["--interval", "10ms", "-o", path])
                wait_for_rows(path, 20)
                status, _, err = stop(process, how)
                self.assertEqual(status, 0, err)
                self.assertIn("stopped by %s; " % name, err)
                rows = read_rows(path)
                self.assertGreaterEqual(len(rows), 20)
                check_scans(self, rows)
                self.assertIn("%d rows written" % len(rows), err)

    def test_sigterm_syncs_the_file_after_its_last_row(self):
        if not shutil.which("strace"):
            self.skipTest("strace is not installed")
        path = self.path("bench.csv")
        trace = self.path("trace")
        process = start(["--interval", "10ms", "-o", path],
                        prefix=["strace", "-f", "-qq", "-y", "-e", "trace=write,fdatasync,close",
                                "-o", trace])
        wait_for_rows(path, 10)
        # The signal goes to the program, not to strace.
        children = subprocess.run(["pgrep", "-P", str(process.pid)], capture_output=True,
                                  text=True).stdout.split()
        os.kill(int(children[0]), signal.SIGTERM)
        _, err = process.communicate(timeout=20)
        self.assertEqual(process.returncode, 0, err)
        with open(trace, encoding="utf-8") as file:
            calls = [line for line in file if "<%s>" % path in line]
        kinds = [re.search(r"(write|fdatasync|close)\(", line).group(1) for line in calls]
        # The last row written, then the data put on the disk, then the file closed.
        self.assertEqual(kinds[-2:], ["fdatasync", "close"], calls[-4:])
        self.assertEqual(kinds.count("write"), len(read_rows(path)) + 1)  # and the header

    def test_sighup_reopens_a_file_moved_away(self):
        path = self.path("bench.csv")
        moved = self.path("bench.csv.1")
        process = start(["--interval", "10ms", "-o", path])
        wait_for_rows(path, 10)
        os.rename(path, moved)
        process.send_signal(signal.SIGHUP)
        wait_for_rows(path, 10)
        status, _, err = stop(process)
        self.assertEqual(status, 0, err)
        self.assertIn("reopened " + path, err)
        before, after = read_rows(moved), read_rows(path)
        check_scans(self, before + after)  # every scan once, across the two files

    def test_kill_9_leaves_only_whole_rows(self):
        path = self.path("bench.csv")
        process = start(["--interval", "10ms", "-o", path])
        wait_for_rows(path, 30)
        stop(process, signal.SIGKILL)
        self.assertEqual(process.returncode, -signal.SIGKILL)
        check_scans(self, read_rows(path))


class ShortenedFile(Folder):
    """Another program shortens the file while the logger writes it (logrotate's copytruncate,
    "> file", truncate): the rows go on at the file's end as it is now, never after a run of NUL
    bytes where the file was, and an emptied file starts again with the header. SIGHUP continues
    a file still in place; a reopen that fails ends the run."""

    def start(self, arguments):
        """The logger, ended when the test ends however it ends."""
        process = start(arguments)

        def end():
            if process.poll() is None:
                process.kill()
            process.stdout.close()
            process.stderr.close()
            process.wait()
        self.addCleanup(end)
        return process

    def only_file(self, folder):
        """The one file in the folder, once the program has made it."""
        deadline = time.monotonic() + 20
        while not os.listdir(folder) and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(len(os.listdir(folder)), 1, os.listdir(folder))
        return os.path.join(folder, os.listdir(folder)[0])

    def test_rows_go_on_at_the_end_of_the_file_as_it_is_now(self):
        for rotation in [[], ["--rotate", "daily"]]:
            for kept in [0, 5]:  # rows the other program leaves
                with self.subTest(rotation=rotation, kept=kept):
                    folder = self.path("%s kept %d" % (" ".join(rotation) or "plain", kept))
                    os.mkdir(folder)
                    output = os.path.join(folder, "bench-%Y%m%d.csv" if rotation else "bench.csv")
                    process = self.start(["--interval", "10ms", *rotation, "-o", output])
                    path = self.only_file(folder)
                    wait_for_rows(path, 10)
                    with open(path, "rb") as file:
                        lines = file.read().split(b"\n")
                    cut = sum(len(line) + 1 for line in lines[:1 + kept]) if kept else 0
                    os.truncate(path, cut)
                    wait_for_rows(path, kept + 10)
                    status, _, err = stop(process)
                    self.assertEqual(status, 0, err)
                    rows = read_rows(path)  # the header first, whole rows, no NUL bytes
                    check_scans(self, rows[:kept])
                    first = scan_of(rows[kept])
                    self.assertGreater(first, 10)
                    check_scans(self, rows[kept:], first_scan=first)
                    self.assertEqual(os.listdir(folder), [os.path.basename(path)])

    def test_sighup_continues_a_file_still_in_place(self):
        """A reload, and logrotate's copytruncate (the file copied, emptied, then SIGHUP): the
        same file goes on, neither refused as existing nor started afresh."""
        for how in ["reload", "copytruncate"]:
            with self.subTest(how=how):
                path = self.path(how + ".csv")
                copy = path + ".1"
                process = self.start(["--interval", "10ms", "-o", path])
                self.assertIn("logging", process.stderr.readline())
                wait_for_rows(path, 10)
                if how == "copytruncate":
                    shutil.copyfile(path, copy)
                    os.truncate(path, 0)
                process.send_signal(signal.SIGHUP)
                self.assertEqual(process.stderr.readline(), "adcview-log: reopened %s\n" % path)
                wait_for_rows(path, 10)
                status, _, err = stop(process)
                self.assertEqual(status, 0, err)
                rows = read_rows(path)
                if how == "reload":
                    check_scans(self, rows)  # every scan once, the header once
                    self.assertIn("%d rows written" % len(rows), err)
                    continue
                # Rows written between the copy and the emptying are lost, as copytruncate has it.
                copied = read_rows(copy)
                check_scans(self, copied)
                first = scan_of(rows[0])
                self.assertGreater(first, len(copied))
                check_scans(self, rows, first_scan=first)
                self.assertIn("%d rows written" % (first - 1 + len(rows)), err)

    def test_a_reopen_that_fails_ends_the_run(self):
        """SIGHUP after the folder went away: the run ends with status 73 and says how many rows
        it wrote, which the moved file holds."""
        folder = self.path("logs")
        moved = self.path("logs.old")
        os.mkdir(folder)
        path = os.path.join(folder, "bench.csv")
        process = self.start(["--interval", "10ms", "-o", path])
        wait_for_rows(path, 10)
        os.rename(folder, moved)
        process.send_signal(signal.SIGHUP)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            stop(process)
            self.fail("the run went on after its file could not be opened again")
        _, err = process.communicate()
        self.assertEqual(process.returncode, 73, err)
        rows = read_rows(os.path.join(moved, "bench.csv"))
        check_scans(self, rows)
        self.assertEqual(err.splitlines()[-1],
                         "adcview-log: cannot continue %s: No such file or directory; the %d "
                         "rows before are kept" % (path, len(rows)))
        self.assertFalse(os.path.exists(folder))


class PrivateMounts:
    """Small tmpfs mounts seen only by this test and the programs it starts."""
    available = None

    @classmethod
    def check(cls, testcase):
        if cls.available is None:
            libc = ctypes.CDLL(None, use_errno=True)
            cls.available = os.geteuid() == 0 and libc.unshare(0x00020000) == 0 and \
                subprocess.run(["mount", "--make-rprivate", "/"]).returncode == 0
        if not cls.available:
            testcase.skipTest("no private mounts: not root, or no mount namespaces here")

    @staticmethod
    def mount(testcase, folder, options):
        subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder], check=True)
        testcase.addCleanup(subprocess.run, ["umount", folder], check=False)


class FullDisk(Folder):
    def test_a_device_that_takes_nothing(self):
        result = run(["--interval", "10ms", "--append", "-o", "/dev/full"])
        self.assertEqual(result.returncode, 74, result.stderr)
        self.assertEqual(result.stderr.splitlines(), [
            "adcview-log: cannot write /dev/full: No space left on device; the 0 rows before "
            "are kept"])

    def test_a_disk_that_fills_up_keeps_its_whole_rows(self):
        PrivateMounts.check(self)
        small = self.path("small")
        os.mkdir(small)
        PrivateMounts.mount(self, small, "size=8k")
        path = os.path.join(small, "bench.csv")
        result = run(["--interval", "10ms", "-o", path], timeout=60)
        self.assertEqual(result.returncode, 74, result.stderr)
        rows = read_rows(path)
        self.assertGreater(len(rows), 50)
        check_scans(self, rows)
        self.assertIn("cannot write %s: No space left on device; the %d rows before are kept"
                      % (path, len(rows)), result.stderr)

    def test_a_folder_that_cannot_be_written(self):
        PrivateMounts.check(self)
        locked = self.path("locked")
        os.mkdir(locked)
        PrivateMounts.mount(self, locked, "ro,size=4k")
        result = run(["-o", os.path.join(locked, "bench.csv")])
        self.assertEqual(result.returncode, 73, result.stderr)
        self.assertIn("Read-only file system", result.stderr)


if __name__ == "__main__":
    support.main()
