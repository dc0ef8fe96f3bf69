#!/usr/bin/python3
"""adcview-log --metrics against adcview-log without it: CPU per tick and resident memory with
one scrape a second, and the ticks' lateness under a client scraping as fast as it can.

Usage: metrics_bench.py --logger ADCVIEW_LOG [--seconds S] [--rounds N]
Runs with the simulated library on loopback. CPU and memory as logger_bench.py measures them, at
200 ms over S seconds. Lateness is each row's elapsed time past the last deadline (tick n at n
times the interval) at or before it, at 10 ms over S seconds, with the deadlines missed counted
apart; the rows hold whole milliseconds, so a figure is the lateness rounded down to one.
"""

import argparse
import csv
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

from logger_bench import cpu_seconds, memory_mib


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def scrape(port):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    try:
        connection.request("GET", "/metrics")
        response = connection.getresponse()
        response.read()
        return response.status == 200
    finally:
        connection.close()


def wait_for(port):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        try:
            if scrape(port):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("no answer on port %d" % port)


class Scraper(threading.Thread):
    """Scrapes every `pause` seconds (0: as fast as it can) until stopped, over one kept-alive
    connection as a Prometheus server does (a new one when it is closed)."""

    def __init__(self, port, pause):
        super().__init__(daemon=True)
        self.port, self.pause, self.scrapes = port, pause, 0
        self.stopping = threading.Event()

    def run(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        while not self.stopping.is_set():
            try:
                connection.request("GET", "/metrics")
                response = connection.getresponse()
                response.read()
                self.scrapes += response.status == 200
            except (OSError, http.client.HTTPException):
                connection.close()
            if self.pause:
                self.stopping.wait(self.pause)
        connection.close()


def run_logger(program, folder, name, interval_ms, seconds, metrics, pause, env):
    """Runs one logger for a settling second and `seconds` more; its figures and its rows."""
    path = os.path.join(folder, name + ".csv")
    arguments = [program, "--interval", "%dms" % interval_ms, "-o", path]
    port = free_port()
    if metrics:
        arguments += ["--metrics", str(port)]
    process = subprocess.Popen(arguments, env=env, stderr=subprocess.DEVNULL)
    scraper = None
    try:
        if metrics:
            wait_for(port)
            if pause is not None:
                scraper = Scraper(port, pause)
                scraper.start()
        time.sleep(1.0)
        cpu_before, started = cpu_seconds(process.pid), time.monotonic()
        scrapes_before = scraper.scrapes if scraper else 0
        time.sleep(seconds)
        span = time.monotonic() - started
        cpu = cpu_seconds(process.pid) - cpu_before
        scrapes = (scraper.scrapes - scrapes_before) if scraper else 0
        rss, peak = memory_mib(process.pid)
        own = private_mib(process.pid)
    finally:
        if scraper:
            scraper.stopping.set()
            scraper.join(timeout=10)
        process.terminate()
        process.wait(timeout=10)
    with open(path, newline="", encoding="utf-8") as file:
        rows = list(csv.reader(file))[1:]
    # A tick is late against the last deadline at or before it; deadlines it ran past are
    # counted apart, as missed.
    elapsed = [round(float(row[1]) * 1000) for row in rows]
    lateness = sorted(ms % interval_ms for ms in elapsed)
    missed = elapsed[-1] // interval_ms + 1 - len(rows)
    return {"cpu_per_tick_us": cpu / (span * 1000 / interval_ms) * 1e6, "rss": rss,
            "peak": peak, "private": own, "scrapes_per_s": scrapes / span, "lateness": lateness,
            "missed": missed, "ticks": len(rows)}


def private_mib(pid):
    """The resident memory that is the process's own (written pages: heap, stacks, data), without
    the pages of shared libraries read from their files, which every process using them shares."""
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            if line.startswith("Private_Dirty:"):
                return int(line.split()[1]) / 1024
    raise RuntimeError("no Private_Dirty in smaps_rollup")


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def percentile(values, fraction):
    return values[min(len(values) - 1, int(len(values) * fraction))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--logger", required=True)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=3,
                        help="runs of each at 200 ms, taken in turn; the medians are compared")
    arguments = parser.parse_args()
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    env.pop("KORVEX_SIM", None)
    seconds = arguments.seconds
    with tempfile.TemporaryDirectory(prefix="metrics-bench-") as folder:
        plain, served = [], []
        for round_ in range(arguments.rounds):
            plain.append(run_logger(arguments.logger, folder, "plain%d" % round_, 200, seconds,
                                    False, None, env))
            served.append(run_logger(arguments.logger, folder, "served%d" % round_, 200,
                                     seconds, True, 1.0, env))
        quiet = run_logger(arguments.logger, folder, "quiet", 10, seconds, False, None, env)
        hammered = run_logger(arguments.logger, folder, "hammered", 10, seconds, True, 0, env)
    print("%-44s %8s %8s %8s %12s" % ("adcview-log at 200 ms, round by round", "RSS MiB",
                                       "peak MiB", "own MiB", "CPU/tick us"))
    for round_ in range(arguments.rounds):
        for name, figures in [("without --metrics", plain[round_]),
                              ("--metrics, one scrape a second", served[round_])]:
            print("%-44s %8.1f %8.1f %8.2f %12.1f" % (
                "%d: %s" % (round_ + 1, name), figures["rss"], figures["peak"],
                figures["private"], figures["cpu_per_tick_us"]))
    figure = {key: {run: median([f[key] for f in runs])
                    for run, runs in (("plain", plain), ("served", served))}
              for key in ("cpu_per_tick_us", "rss", "private")}
    print("--metrics, medians: CPU per tick %.2f x without it (target: at most 1.1); resident "
          "memory %+.2f MiB (target: at most 2), of which the process's own %+.2f MiB and the "
          "rest shared libraries' pages"
          % (figure["cpu_per_tick_us"]["served"] / figure["cpu_per_tick_us"]["plain"],
             figure["rss"]["served"] - figure["rss"]["plain"],
             figure["private"]["served"] - figure["private"]["plain"]))
    print()
    print("%-52s %6s %6s %6s %14s %10s" % ("adcview-log at 10 ms, lateness in ms", "p50",
                                           "p99", "max", "missed/ticks", "scrapes/s"))
    for name, figures in [("without --metrics", quiet),
                          ("--metrics, a client scraping as fast as it can", hammered)]:
        late = figures["lateness"]
        print("%-52s %6d %6d %6d %14s %10.0f" % (
            name, percentile(late, 0.5), percentile(late, 0.99), late[-1],
            "%d/%d" % (figures["missed"], figures["ticks"]), figures["scrapes_per_s"]))
    print("p99 lateness under scraping: %+d ms against the run without it (target: within 1)"
          % (percentile(hammered["lateness"], 0.99) - percentile(quiet["lateness"], 0.99)))


if __name__ == "__main__":
    sys.exit(main())
