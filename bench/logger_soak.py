#!/usr/bin/python3
"""adcview-log's long runs, under a clock sped up by faketime (libfaketime):
- memory: TICKS ticks at 10 ms with hourly rotation; the resident set sampled all along must not
  grow by more than 1 MiB after the first 10,000 ticks, and the files must hold every tick once;
- deadlines: an hour at 200 ms; rows on the grid of start + n x 200 ms, none twice in a slot.

Usage: logger_soak.py --logger ADCVIEW_LOG [--ticks N] [--speed X] [--deadline-speed X]
"""

import argparse
import csv
import os
import subprocess
import sys
import tempfile
import time


LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def sped_up(speed, **extra):
    """The environment of a program whose clocks run speed times the real ones (the library
    that faketime preloads, preloaded here so that the program is the process started)."""
    return dict(os.environ, LD_PRELOAD=LIBFAKETIME, FAKETIME="+0 x%d" % speed,
                TZ="Europe/Berlin", **extra)


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def rows_of(folder):
    rows = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), newline="") as file:
            rows += list(csv.reader(file))[1:]
    return rows


def memory(program, ticks, speed, folder):
    process = subprocess.Popen(
        [program, "--interval", "10ms", "--count", str(ticks), "--rotate", "hourly", "-o",
         os.path.join(folder, "soak-%Y%m%d-%H.csv")],
        env=sped_up(speed), stderr=subprocess.PIPE, text=True)
    samples = []
    while process.poll() is None:
        time.sleep(1.0)
        try:
            samples.append(rss_kib(process.pid))
        except FileNotFoundError:
            break
    _, err = process.communicate()
    rows = rows_of(folder)
    warm = samples[max(1, len(samples) * 10_000 // ticks):] or samples
    growth = (max(warm) - warm[0]) / 1024 if warm else 0.0
    print("memory: %d ticks at 10 ms (clock x%d), %d files, %d rows; resident %.1f MiB after "
          "warm-up, %.1f MiB at most, growth %.2f MiB (limit 1)"
          % (ticks, speed, len(os.listdir(folder)), len(rows), warm[0] / 1024 if warm else 0,
             max(samples, default=0) / 1024, growth))
    ok = process.returncode == 0 and len(rows) == ticks and growth <= 1.0
    if not ok:
        print(err, file=sys.stderr)
    return ok


def deadlines(program, speed, folder):
    path = os.path.join(folder, "hour.csv")
    result = subprocess.run([program, "--interval", "200ms", "--duration", "1h", "-o", path],
                            capture_output=True, text=True, env=sped_up(speed))
    with open(path, newline="") as file:
        elapsed = [float(row[1]) for row in list(csv.reader(file))[1:]]
    # Deadlines are start + n x 200 ms. A busy machine may make a scan miss its slot: the tick
    # is skipped, and the next row is back on the grid. A logger that drifts (each deadline from
    # the last scan's end) puts its rows anywhere between two deadlines; one that bursts to catch
    # up puts two rows in one slot. So: each row against the deadline before it, and its slot.
    slots = [int(value / 0.2 + 1e-9) for value in elapsed]
    lateness = sorted(value - slot * 0.2 for value, slot in zip(elapsed, slots))
    p99 = lateness[int(len(lateness) * 0.99)] if lateness else 1.0
    twice = len(slots) - len(set(slots))
    skipped = 18000 - len(set(slots))
    print("deadlines: an hour at 200 ms (clock x%d): %d rows, %d ticks skipped, "
          "%d slots written twice; after its deadline: median %.3f s, p99 %.3f s (limit 0.050), "
          "most %.3f s"
          % (speed, len(elapsed), skipped, twice, lateness[len(lateness) // 2] if lateness else 0,
             p99, lateness[-1] if lateness else 0))
    return result.returncode == 0 and twice == 0 and p99 < 0.05


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--logger", required=True)
    parser.add_argument("--ticks", type=int, default=1_000_000)
    parser.add_argument("--speed", type=int, default=10)
    parser.add_argument("--deadline-speed", type=int, default=4)
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="logger-soak-") as first, \
            tempfile.TemporaryDirectory(prefix="logger-soak-") as second:
        ok = memory(arguments.logger, arguments.ticks, arguments.speed, first)
        ok = deadlines(arguments.logger, arguments.deadline_speed, second) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
