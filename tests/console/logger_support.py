"""What the console logger's tests share: running adcview-log against the simulated library and
reading what it wrote."""

import argparse
import csv
import os
import re
import signal
import subprocess
import sys
import time
import unittest

# What the simulated library reads at each scan, and its exact volts: as the window program's
# recording test has them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from test_recording_real import exact_volts, scan_of, simulated_counts  # noqa: E402

PROGRAM = None  # set by each test's main from --program

HEADER = ["time", "elapsed_s", "ch0_counts", "ch0_volts", "ch1_counts", "ch1_volts", "error"]
ONE_DEVICE = "slot0=0x8070:Bench ADC;auto=0"


def environment(simulator=ONE_DEVICE, **extra):
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", KORVEX_SIM=simulator)
    env.update(extra)
    return env


def wrapped_environment(simulator, prefix, extra):
    """The environment for the program under a wrapper. In a sanitizer build, LeakSanitizer
    cannot run under ptrace (strace), and faketime's preloaded library comes before the
    sanitizer's runtime: both are told so, the rest of the sanitizer's checks stay on."""
    env = environment(simulator, **extra)
    if prefix and "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0:verify_asan_link_order=0"
    return env


def run(arguments, simulator=ONE_DEVICE, timeout=30, prefix=(), **extra):
    return subprocess.run([*prefix, PROGRAM, *arguments], capture_output=True, text=True,
                          timeout=timeout, env=wrapped_environment(simulator, prefix, extra))


def start(arguments, simulator=ONE_DEVICE, prefix=(), **extra):
    return subprocess.Popen([*prefix, PROGRAM, *arguments], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True,
                            env=wrapped_environment(simulator, prefix, extra))


def read_rows(path):
    """The file's rows after checking its header; the text must end with a whole line."""
    with open(path, newline="", encoding="utf-8") as file:
        text = file.read()
    assert text.endswith("\n"), "the file ends inside a row: %r" % text[-80:]
    assert "\0" not in text, "NUL bytes in the file: %r" % text[:80]
    rows = list(csv.reader(text.splitlines()))
    assert rows[0] == HEADER, rows[0]
    for row in rows[1:]:
        assert len(row) == len(HEADER), row
    return rows[1:]


def wait_for_rows(path, count, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path, encoding="utf-8") as file:
                if file.read().count("\n") > count:
                    return
        except FileNotFoundError:
            pass
        time.sleep(0.02)
    raise AssertionError("%s did not reach %d rows" % (path, count))


def read_then_close(process, count, timeout=60):
    """Reads count lines of the program's standard output, then goes away as `head` does: the
    lines read, the program's status and its standard error."""
    lines = [process.stdout.readline() for _ in range(count)]
    process.stdout.close()
    err = process.stderr.read()
    process.wait(timeout=timeout)
    process.stderr.close()
    return lines, process.returncode, err


def check_reader_gone(testcase, lines, status, err):
    """The rows read are whole; the program said once why it stopped and how many rows it wrote,
    and ended with the write-failed status (not killed by the closed pipe)."""
    testcase.assertEqual(status, 74, err)
    rows = list(csv.reader(lines))
    testcase.assertEqual(rows[0], HEADER)
    check_scans(testcase, rows[1:])
    last = err.strip().splitlines()[-1]
    found = re.fullmatch(r"adcview-log: cannot write standard output: the program reading it has "
                         r"ended \(a closed pipe\); (\d+) rows written before", last)
    testcase.assertTrue(found, last)
    testcase.assertGreaterEqual(int(found.group(1)), len(rows) - 1)


def stop(process, how=signal.SIGTERM, timeout=20):
    process.send_signal(how)
    out, err = process.communicate(timeout=timeout)
    return process.returncode, out, err


def check_scans(testcase, rows, first_scan=1):
    """Rows hold consecutive scans of the simulator from first_scan: none lost, none twice."""
    for offset, row in enumerate(rows):
        ch0, ch1 = simulated_counts(first_scan + offset)
        testcase.assertEqual(row[2:], [str(ch0), exact_volts(ch0), str(ch1), exact_volts(ch1), ""],
                             "row %d" % (offset + 1))


def main(extra_options=(), take=None):
    """Runs the calling test file's cases on the program given as --program. The test file's own
    options (extra_options, each required) are handed to take before the cases run."""
    global PROGRAM
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    for option in extra_options:
        parser.add_argument(option, required=True)
    arguments, rest = parser.parse_known_args()
    PROGRAM = arguments.program
    if take:
        take(arguments)
    unittest.main(module="__main__", argv=[sys.argv[0], *rest])
