#!/usr/bin/python3
"""adcview-log --metrics against adcview-log without it: CPU per tick and resident memory with
one scrape a second and one every 15 s (Prometheus' default), the ticks' lateness under a client
scraping as fast as it can, and a scrape's CPU against a bare single-threaded poll() server
(floor_server) answering the same bytes, with the resident memory after those scrapes.

Usage: metrics_bench.py --logger ADCVIEW_LOG --floor FLOOR_SERVER [--seconds S] [--rounds N]
                        [--scrapes N]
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
    deadline = time.monotonic() + 60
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


def run_logger(program, folder, name, interval_ms, seconds, metrics, pause, env, prefix=()):
    """Runs one logger for a settling second and `seconds` more; its figures and its rows. Under
    a wrapper (Wine), its CPU and memory are the wrapper's process's, not the program's."""
    path = os.path.join(folder, name + ".csv")
    arguments = [*prefix, program, "--interval", "%dms" % interval_ms, "-o", path]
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


def raw_answer(port):
    """A whole answer to a scrape, headers and page, as the bytes on the wire."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as sock:
        sock.sendall(b"GET /metrics HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n")
        data = b""
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                return data.replace(b"Connection: close\r\n", b"")
            data += chunk


def scrape_raw(port, count):
    """count scrapes over one kept-alive connection, each answer read whole; the least a client
    can do, so that the server's side is what is measured."""
    request = b"GET /metrics HTTP/1.1\r\nHost: bench\r\n\r\n"
    with socket.create_connection(("127.0.0.1", port), timeout=5) as sock:
        buffered = b""
        for _ in range(count):
            sock.sendall(request)
            while b"\r\n\r\n" not in buffered:
                buffered += sock.recv(65536)
            head, _, buffered = buffered.partition(b"\r\n\r\n")
            length = int(head.lower().split(b"content-length:")[1].split(b"\r\n")[0])
            while len(buffered) < length:
                buffered += sock.recv(65536)
            buffered = buffered[length:]


def thread_cpu_seconds(pid, leave_out_main):
    """CPU of the process's threads, the main one (the ticks') left out if asked."""
    total = 0
    for thread in os.listdir("/proc/%d/task" % pid):
        if leave_out_main and int(thread) == pid:
            continue
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, thread)) as stat:
                total += int(stat.read().split()[0])
        except FileNotFoundError:
            pass
    return total / 1e9


def against_the_floor(program, floor, folder, scrapes, env):
    """CPU per scrape of the logger's server thread and of the floor server, the same client
    and bytes, taken in turn; the logger's resident memory after all its scrapes."""
    port = free_port()
    path = os.path.join(folder, "floor.csv")
    logger = subprocess.Popen([program, "--interval", "200ms", "--metrics", str(port), "-o", path],
                              env=env, stderr=subprocess.DEVNULL)
    floor_port = free_port()
    answer_path = os.path.join(folder, "answer.bin")
    server = None
    try:
        wait_for(port)
        with open(answer_path, "wb") as file:
            file.write(raw_answer(port))
        server = subprocess.Popen([floor, str(floor_port), answer_path])
        time.sleep(0.5)
        costs = {"logger": [], "floor": []}
        for _ in range(3):
            for name, pid, target, main_out in (("logger", logger.pid, port, True),
                                                ("floor", server.pid, floor_port, False)):
                before = thread_cpu_seconds(pid, main_out)
                scrape_raw(target, scrapes)
                costs[name].append((thread_cpu_seconds(pid, main_out) - before) / scrapes * 1e6)
        rss, _ = memory_mib(logger.pid)
    finally:
        if server:
            server.kill()
            server.wait(timeout=10)
        logger.terminate()
        logger.wait(timeout=10)
    return {name: median(values) for name, values in costs.items()}, rss, 3 * scrapes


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
    parser.add_argument("--floor", required=True, help="bench/floor_server")
    parser.add_argument("--wine-logger", help="adcview-log.exe: its lateness and scrapes per "
                        "second under Wine too (run inside scripts/wine-session)")
    parser.add_argument("--scrapes", type=int, default=2000,
                        help="scrapes per measurement against the floor (three of each)")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--rounds", type=int, default=3,
                        help="runs of each at 200 ms, taken in turn; the medians are compared")
    arguments = parser.parse_args()
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    env.pop("KORVEX_SIM", None)
    seconds = arguments.seconds
    with tempfile.TemporaryDirectory(prefix="metrics-bench-") as folder:
        plain, served, default = [], [], []
        for round_ in range(arguments.rounds):
            plain.append(run_logger(arguments.logger, folder, "plain%d" % round_, 200, seconds,
                                    False, None, env))
            served.append(run_logger(arguments.logger, folder, "served%d" % round_, 200,
                                     seconds, True, 1.0, env))
            default.append(run_logger(arguments.logger, folder, "default%d" % round_, 200,
                                      seconds, True, 15.0, env))
        floor_costs, rss_after, scrapes_done = against_the_floor(
            arguments.logger, arguments.floor, folder, arguments.scrapes, env)
        quiet = run_logger(arguments.logger, folder, "quiet", 10, seconds, False, None, env)
        hammered = run_logger(arguments.logger, folder, "hammered", 10, seconds, True, 0, env)
        under_wine = []
        if arguments.wine_logger:
            under_wine = [
                ("without --metrics, under Wine",
                 run_logger(arguments.wine_logger, folder, "wine-quiet", 10, seconds, False, None,
                            env, ["wine"])),
                ("--metrics, scraped as fast as it can, under Wine",
                 run_logger(arguments.wine_logger, folder, "wine-hammered", 10, seconds, True, 0,
                            env, ["wine"]))]
    print("%-44s %8s %8s %8s %12s" % ("adcview-log at 200 ms, round by round", "RSS MiB",
                                       "peak MiB", "own MiB", "CPU/tick us"))
    for round_ in range(arguments.rounds):
        for name, figures in [("without --metrics", plain[round_]),
                              ("--metrics, one scrape a second", served[round_]),
                              ("--metrics, one scrape in 15 s", default[round_])]:
            print("%-44s %8.1f %8.1f %8.2f %12.1f" % (
                "%d: %s" % (round_ + 1, name), figures["rss"], figures["peak"],
                figures["private"], figures["cpu_per_tick_us"]))
    figure = {key: {run: median([f[key] for f in runs])
                    for run, runs in (("plain", plain), ("served", served), ("default", default))}
              for key in ("cpu_per_tick_us", "rss", "private")}
    print("--metrics, medians: CPU per tick %.3f x without it at one scrape in 15 s (target: "
          "within 1.02), %.2f x at one scrape a second; resident memory %+.2f MiB, of which the "
          "process's own %+.2f MiB and the rest shared libraries' pages"
          % (figure["cpu_per_tick_us"]["default"] / figure["cpu_per_tick_us"]["plain"],
             figure["cpu_per_tick_us"]["served"] / figure["cpu_per_tick_us"]["plain"],
             figure["rss"]["served"] - figure["rss"]["plain"],
             figure["private"]["served"] - figure["private"]["plain"]))
    print("after %d scrapes: resident memory %+.2f MiB against the run without it (target: at "
          "most 1)" % (scrapes_done, rss_after - figure["rss"]["plain"]))
    print("CPU per scrape (medians of three runs of %d over one connection): the server's thread "
          "%.1f us, a bare single-threaded poll() server answering the same bytes %.1f us: "
          "%.2f x (target: at most 2)"
          % (arguments.scrapes, floor_costs["logger"], floor_costs["floor"],
             floor_costs["logger"] / floor_costs["floor"]))
    print()
    print("%-52s %6s %6s %6s %14s %10s" % ("adcview-log at 10 ms, lateness in ms", "p50",
                                           "p99", "max", "missed/ticks", "scrapes/s"))
    for name, figures in [("without --metrics", quiet),
                          ("--metrics, a client scraping as fast as it can", hammered),
                          *under_wine]:
        late = figures["lateness"]
        print("%-52s %6d %6d %6d %14s %10.0f" % (
            name, percentile(late, 0.5), percentile(late, 0.99), late[-1],
            "%d/%d" % (figures["missed"], figures["ticks"]), figures["scrapes_per_s"]))
    print("p99 lateness under scraping: %+d ms against the run without it (target: within 1)"
          % (percentile(hammered["lateness"], 0.99) - percentile(quiet["lateness"], 0.99)))


if __name__ == "__main__":
    sys.exit(main())
