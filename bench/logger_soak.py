#!/usr/bin/python3
"""adcview-log's long runs, under a clock sped up by faketime (libfaketime):
- memory: TICKS ticks at 10 ms with hourly rotation; the resident set sampled all along must not
  grow by more than 1 MiB after the first 10,000 ticks, and the files must hold every tick once;
- deadlines: an hour at 200 ms; row n's elapsed time must be within one tick of n x 200 ms.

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
    # Row n against n x 200 ms holds while no deadline is missed; a missed one (a busy machine,
    # a clock sped up too far) shows in the count, and each row against its own deadline then.
    worst = max(abs(value - n * 0.2) for n, value in enumerate(elapsed))
    late = max(value - int(value / 0.2 + 1e-9) * 0.2 for value in elapsed)
    print("deadlines: an hour at 200 ms (clock x%d): %d rows of 18000; row n at most %.3f s "
          "from n x 200 ms, every row at most %.3f s after its deadline (limit 0.200)"
          % (speed, len(elapsed), worst, late))
    return result.returncode == 0 and worst < 0.2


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
