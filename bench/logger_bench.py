#!/usr/bin/python3
"""adcview-log beside adcview: resident memory and CPU time per tick, printed side by side.

Usage: logger_bench.py --adcview ADCVIEW --logger ADCVIEW_LOG [--seconds S]
Runs under an X server (DISPLAY, for adcview alone) with the simulated library. adcview polls at
its 200 ms with the trend window closed (Go pressed with Enter); adcview-log logs at 200 ms and
at 10 ms into a file. CPU is user + system time over the same span of S seconds after a settling
second; memory is the resident set (VmRSS) at its end and at its peak (VmHWM).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

def cpu_seconds(pid):
    """Time on a CPU of all the process's threads, in ns resolution (the scheduler's account)."""
    total = 0
    for thread in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, thread)) as stat:
                total += int(stat.read().split()[0])
        except FileNotFoundError:  # a thread that ended meanwhile
            pass
    return total / 1e9


def memory_mib(pid):
    found = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                found[key] = int(value.split()[0]) / 1024
    return found["VmRSS"], found["VmHWM"]


def measure(process, seconds, ticks_per_second):
    time.sleep(1.0)
    cpu_before, started = cpu_seconds(process.pid), time.monotonic()
    time.sleep(seconds)
    cpu = cpu_seconds(process.pid) - cpu_before
    ticks = (time.monotonic() - started) * ticks_per_second
    rss, peak = memory_mib(process.pid)
    return {"rss": rss, "peak": peak, "cpu_per_tick_us": cpu / ticks * 1e6, "cpu_s": cpu}


def adcview(program, seconds, env):
    process = subprocess.Popen([program], env=env)
    try:
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                 "^MainForm$"], capture_output=True, text=True, timeout=30,
                                check=True).stdout.split()[0]
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "--window", window, "Return"], check=True)
        return measure(process, seconds, 5)
    finally:
        process.terminate()
        process.wait(timeout=10)


def logger(program, seconds, interval_ms, folder, env):
    path = os.path.join(folder, "bench-%d.csv" % interval_ms)
    process = subprocess.Popen([program, "--interval", "%dms" % interval_ms, "-o", path],
                               env=env, stderr=subprocess.DEVNULL)
    try:
        return measure(process, seconds, 1000 / interval_ms)
    finally:
        process.terminate()
        process.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--adcview", required=True)
    parser.add_argument("--logger", required=True)
    parser.add_argument("--seconds", type=float, default=20)
    arguments = parser.parse_args()
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    env.pop("KORVEX_SIM", None)
    with tempfile.TemporaryDirectory(prefix="logger-bench-") as folder:
        rows = [("adcview, polling 200 ms (trend closed)", adcview(arguments.adcview,
                                                                 arguments.seconds, env)),
                ("adcview-log, 200 ms", logger(arguments.logger, arguments.seconds, 200,
                                               folder, env)),
                ("adcview-log, 10 ms", logger(arguments.logger, arguments.seconds, 10,
                                              folder, env))]
    print("%-40s %10s %10s %14s" % ("", "RSS MiB", "peak MiB", "CPU/tick us"))
    for name, figures in rows:
        print("%-40s %10.1f %10.1f %14.1f" % (name, figures["rss"], figures["peak"],
                                              figures["cpu_per_tick_us"]))
    window, log = rows[0][1], rows[1][1]
    print("adcview-log's memory is %.2f of adcview's (target: at most 1/3); its CPU per tick "
          "%.2f of adcview's polling (target: at most 1)"
          % (log["rss"] / window["rss"], log["cpu_per_tick_us"] / window["cpu_per_tick_us"]))


if __name__ == "__main__":
    sys.exit(main())
