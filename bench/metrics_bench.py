#!/usr/bin/python3
"""adcview-log --metrics against adcview-log without it: CPU per tick and resident memory with
one scrape a second and one every 15 s (Prometheus' default), the ticks' lateness under a client
scraping as fast as it can, and a scrape's CPU against a bare single-threaded poll() server
(floor_server) answering the same bytes, with the resident memory after those scrapes.

Usage: metrics_bench.py --logger ADCVIEW_LOG --floor FLOOR_SERVER [--seconds S] [--rounds N]
                        [--scrapes N] [--wine-logger ADCVIEW_LOG_EXE]
                        [--no-callgrind | --callgrind-only] [--callgrind-runs N]
Runs with the simulated library on loopback, every process at the priority a user's would have
(this script's, normally nice 0), never raised. CPU and memory as logger_bench.py measures them, at
200 ms over S seconds, rounds taken in turn and their medians compared. The machine's load moves
CPU times; callgrind's instruction counts (user space: the kernel's part, the same socket work the
floor server does, is not in them) do not, and are what CPU per tick is judged on: each figure
the median of --callgrind-runs runs (3 by default), each in processes of its own, since a tick's
count moves by about 1 % from one process to the next. Lateness is each
row's elapsed time past the last deadline (tick n at n times the interval) at or before it, at
10 ms over S seconds, with the deadlines missed counted apart; the rows hold whole milliseconds, so
a figure is the lateness rounded down to one. The load average is printed with each part.
"""

import argparse
import csv
import glob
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


def wait_for(port, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if scrape(port):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("no answer on port %d" % port)


class Scraper(threading.Thread):
    """Scrapes every `pause` seconds (0: as fast as it can) until stopped, over one kept-alive
    connection as a Prometheus server does: the logger keeps an answered connection 2 minutes,
    so at 15 s too every scrape reuses it; only if it was closed does it, as Prometheus' client
    does, send again at once on a new one."""

    def __init__(self, port, pause):
        super().__init__(daemon=True)
        self.port, self.pause, self.scrapes = port, pause, 0
        self.stopping = threading.Event()

    def run(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        while not self.stopping.is_set():
            for _ in range(2):
                try:
                    connection.request("GET", "/metrics")
                    response = connection.getresponse()
                    response.read()
                    self.scrapes += response.status == 200
                    break
                except (OSError, http.client.HTTPException):
                    connection.close()
            if self.pause:
                self.stopping.wait(self.pause)
        connection.close()


def rows_in(path):
    """Rows the logger has written so far (the header left out)."""
    try:
        with open(path, "rb") as file:
            return max(0, file.read().count(b"\n") - 1)
    except FileNotFoundError:
        return 0


def run_logger(program, folder, name, interval_ms, seconds, metrics, pause, env, prefix=()):
    """Runs one logger for a settling second and `seconds` more; its figures and its rows. CPU per
    tick is over the ticks it made meanwhile. Under a wrapper (Wine), its CPU and memory are the
    wrapper's process's, not the program's."""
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
        rows_before = rows_in(path)
        scrapes_before = scraper.scrapes if scraper else 0
        time.sleep(seconds)
        span = time.monotonic() - started
        cpu = cpu_seconds(process.pid) - cpu_before
        ticks = rows_in(path) - rows_before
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
    return {"cpu_per_tick_us": cpu / max(ticks, 1) * 1e6, "rss": rss,
            "peak": peak, "private": own, "scrapes_per_s": scrapes / span, "lateness": lateness,
            "missed": missed, "ticks": len(rows), "scrapes": scrapes}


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
    with socket.create_connection(("127.0.0.1", port), timeout=5) as sock:
        scrape_on(sock, count)


def scrape_on(sock, count):
    request = b"GET /metrics HTTP/1.1\r\nHost: bench\r\n\r\n"
    buffered = b""
    for _ in range(count):
        sock.sendall(request)
        while b"\r\n\r\n" not in buffered:
            chunk = sock.recv(65536)
            if not chunk:
                raise RuntimeError("the server closed the connection")
            buffered += chunk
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


def against_the_floor(program, floor, folder, scrapes, rounds, env):
    """CPU per scrape of the logger's server thread and of the floor server, the same client
    and bytes, taken in turn for `rounds` rounds; the logger's resident memory after its first
    1,000 scrapes and after them all."""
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
        scrape_raw(port, 1000)
        rss_first, _ = memory_mib(logger.pid)
        costs = {"logger": [], "floor": []}
        for _ in range(rounds):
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
    return ({name: median(values) for name, values in costs.items()}, rss_first, rss,
            1000 + rounds * scrapes)


# A scrape as Prometheus 2 sends it.
PROMETHEUS_REQUEST = (b"GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Prometheus/2.42.0\r\n"
                      b"Accept: application/openmetrics-text;version=1.0.0,application/openmetrics"
                      b"-text;version=0.0.1;q=0.75,text/plain;version=0.0.4;q=0.5,*/*;q=0.1\r\n"
                      b"Accept-Encoding: gzip\r\nX-Prometheus-Scrape-Timeout-Seconds: 10\r\n\r\n")


def prometheus_scrape(sock):
    sock.sendall(PROMETHEUS_REQUEST)
    data = b""
    while b"\r\n\r\n" not in data:
        data += sock.recv(65536)
    head, _, body = data.partition(b"\r\n\r\n")
    length = int(head.lower().split(b"content-length:")[1].split(b"\r\n")[0])
    while len(body) < length:
        body += sock.recv(65536)


def scrape_on_new_connections(port, count):
    """count scrapes as Prometheus sends them after its connection was closed: each on a new
    connection."""
    for _ in range(count):
        with socket.create_connection(("127.0.0.1", port), timeout=30) as sock:
            prometheus_scrape(sock)


class Callgrind:
    """A logger under callgrind, its instruction counts read between a zeroing and a dump."""

    def __init__(self, program, folder, name, env, metrics):
        self.out = os.path.join(folder, "callgrind-" + name)
        self.rows = os.path.join(folder, name + ".csv")
        self.port = free_port()
        arguments = [program, "--interval", "200ms", "-o", self.rows]
        if metrics:
            arguments += ["--metrics", str(self.port)]
        self.process = subprocess.Popen(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + self.out + ".%p",
             "--log-file=" + self.out + ".log", *arguments], env=env, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 180
        while rows_in(self.rows) < 5:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("no rows from the logger under callgrind")
            time.sleep(0.2)
        if metrics:
            wait_for(self.port)
        time.sleep(2)

    def control(self, option):
        subprocess.run(["callgrind_control", option, str(self.process.pid)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def between_ticks(self):
        """The rows written, read half an interval after a tick's row, when no tick runs: the
        counts are zeroed or dumped there (or, if callgrind takes the request only as the
        process wakes, as the next tick begins), so that they hold whole ticks."""
        rows = rows_in(self.rows)
        while rows_in(self.rows) == rows:
            if self.process.poll() is not None:
                raise RuntimeError("the logger under callgrind ended")
            time.sleep(0.005)
        time.sleep(0.1)
        return rows_in(self.rows)

    def counted(self, action):
        """Instructions and ticks while action runs."""
        rows_before = self.between_ticks()
        self.control("-z")
        action()
        rows_after = self.between_ticks()
        self.control("-d")
        ticks = rows_after - rows_before
        dumps = glob.glob("%s.%d.*" % (self.out, self.process.pid))
        newest = max(dumps, key=lambda path: int(path.rsplit(".", 1)[1]))
        with open(newest) as dump:
            for line in dump:
                if line.startswith("summary:"):
                    return int(line.split()[1]), ticks
        raise RuntimeError("no summary in " + newest)

    def end(self):
        self.process.terminate()
        self.process.wait(timeout=60)


def paced(scrape, port, count):
    """count scrapes a tick apart or more, so that each finds the run's numbers changed and gets a
    page made anew, as scrapes a second or more apart do."""
    for _ in range(count):
        scrape(port, 1)
        time.sleep(0.25)


def instruction_counts(program, folder, env, seconds):
    """Instructions per tick without --metrics and with it (no client), and per scrape, each with
    its page made anew: on a new connection each (as at 15 s) and over a kept-alive connection (as
    at 1 s); and many scrapes between two ticks, as fast as they come. A scrape is what it adds to
    the ticks counted meanwhile."""
    figures = {}
    plain = Callgrind(program, folder, "callgrind-plain", env, False)
    try:
        instructions, ticks = plain.counted(lambda: time.sleep(seconds))
        figures["tick_plain"] = instructions / ticks
    finally:
        plain.end()
    served = Callgrind(program, folder, "callgrind-served", env, True)
    try:
        instructions, ticks = served.counted(lambda: time.sleep(seconds))
        figures["tick_served"] = tick = instructions / ticks
        instructions, ticks = served.counted(
            lambda: paced(scrape_on_new_connections, served.port, 60))
        figures["scrape_new"] = (instructions - ticks * tick) / 60
        # Prometheus' requests over its one kept connection, as every 15 s: 15 s of quiet costs
        # the kept connection nothing (no timer fires), so they are paced as the others.
        with socket.create_connection(("127.0.0.1", served.port), timeout=30) as kept:
            instructions, ticks = served.counted(
                lambda: paced(lambda _port, _count: prometheus_scrape(kept), served.port, 60))
        figures["scrape_prometheus"] = (instructions - ticks * tick) / 60
        for key, pause, count in (("scrape_kept", 0.25, 60), ("scrape_fast", 0, 1000)):
            with socket.create_connection(("127.0.0.1", served.port), timeout=30) as kept:
                def kept_alive():
                    for _ in range(count):
                        scrape_on(kept, 1)
                        time.sleep(pause)

                instructions, ticks = served.counted(kept_alive)
            figures[key] = (instructions - ticks * tick) / count
    finally:
        served.end()
    return figures


def load_average():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def priority_text():
    return "nice %d, %s" % (os.getpriority(os.PRIO_PROCESS, 0),
                            {os.SCHED_OTHER: "SCHED_OTHER"}.get(os.sched_getscheduler(0),
                                                                "another scheduling policy"))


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


def at_15s(counts):
    return (counts["tick_served"] + counts["scrape_prometheus"] / 75) / counts["tick_plain"]


def median_counts(runs):
    """Each figure's median over runs of their own (each run a pair of processes: the per-tick
    counts move between processes by about 1 %, more than the figures compared here)."""
    return {key: median([run[key] for run in runs]) for key in runs[0]}


def print_instruction_counts(counts, load, runs=None):
    if runs and len(runs) > 1:
        print("Instructions, run by run (tick without / with, no client / Prometheus' kept "
              "scrape / a tick at one scrape in 15 s):")
        for number, run in enumerate(runs, 1):
            print("  run %d: %.0f / %.0f / %.0f / %.4f x" % (
                number, run["tick_plain"], run["tick_served"], run["scrape_prometheus"],
                at_15s(run)))
        print("  a tick at one scrape in 15 s, median of the runs' ratios: %.4f x [%.4f .. %.4f]"
              % (median([at_15s(run) for run in runs]), min(at_15s(run) for run in runs),
                 max(at_15s(run) for run in runs)))
        print("Below, each figure the median of the %d runs." % len(runs))
    print("Instructions (callgrind, user space; the load does not move them), %s:"
          % load)
    print("  per tick: %.0f without --metrics, %.0f with it and no client (%.4f x)"
          % (counts["tick_plain"], counts["tick_served"],
             counts["tick_served"] / counts["tick_plain"]))
    print("  per scrape, its page made anew: %.0f for Prometheus' request over its kept "
          "connection (as every 15 s), %.0f for it on a new connection (after a close), %.0f "
          "for a short request over a kept-alive one (as at 1 s); %.0f for a scrape between "
          "two ticks (as fast as they come)"
          % (counts["scrape_prometheus"], counts["scrape_new"], counts["scrape_kept"],
             counts["scrape_fast"]))
    at_1s = (counts["tick_served"] + counts["scrape_kept"] / 5) / counts["tick_plain"]
    print("  per tick with --metrics: %.4f x without it at one scrape in 15 s (the target, "
          "within 1.02, is judged on this figure), %.3f x at one scrape a second"
          % (at_15s(counts), at_1s))
    print()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--logger", required=True)
    parser.add_argument("--floor", required=True, help="bench/floor_server")
    parser.add_argument("--wine-logger", help="adcview-log.exe: its lateness and scrapes per "
                        "second under Wine too (run inside scripts/wine-session)")
    parser.add_argument("--scrapes", type=int, default=1000,
                        help="scrapes per measurement against the floor")
    parser.add_argument("--seconds", type=float, default=30,
                        help="a run's measured time; a multiple of 15 s, so that the runs "
                        "scraped every 15 s hold whole scrapes")
    parser.add_argument("--rounds", type=int, default=5,
                        help="runs of each at 200 ms, and of each against the floor, taken in "
                        "turn; the medians are compared")
    parser.add_argument("--no-callgrind", action="store_true",
                        help="leave out the instruction counts")
    parser.add_argument("--callgrind-only", action="store_true",
                        help="the instruction counts alone: no CPU-time rounds, floor or lateness")
    parser.add_argument("--callgrind-runs", type=int, default=3,
                        help="runs of the instruction counts, each in processes of its own; "
                        "each figure is their median")
    arguments = parser.parse_args()
    if arguments.no_callgrind and arguments.callgrind_only:
        parser.error("--no-callgrind and --callgrind-only leave nothing to run")
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    env.pop("KORVEX_SIM", None)
    seconds = arguments.seconds
    loads = {}
    print("metrics_bench: every process at %s; %s" % (priority_text(), load_average()),
          flush=True)
    with tempfile.TemporaryDirectory(prefix="metrics-bench-") as folder:
        counts, count_runs = None, []
        if not arguments.no_callgrind:
            loads["callgrind"] = load_average()
            count_runs = []
            for run in range(max(1, arguments.callgrind_runs)):
                run_folder = os.path.join(folder, "callgrind-run%d" % (run + 1))
                os.mkdir(run_folder)  # the logger writes no file that is already there
                count_runs.append(instruction_counts(arguments.logger, run_folder, env, seconds))
            counts = median_counts(count_runs)
        if arguments.callgrind_only:
            print_instruction_counts(counts, loads["callgrind"], count_runs)
            return
        loads["rounds"] = load_average()
        plain, served, default = [], [], []
        for round_ in range(arguments.rounds):
            plain.append(run_logger(arguments.logger, folder, "plain%d" % round_, 200, seconds,
                                    False, None, env))
            served.append(run_logger(arguments.logger, folder, "served%d" % round_, 200,
                                     seconds, True, 1.0, env))
            default.append(run_logger(arguments.logger, folder, "default%d" % round_, 200,
                                      seconds, True, 15.0, env))
        loads["floor"] = load_average()
        floor_costs, rss_first, rss_after, scrapes_done = against_the_floor(
            arguments.logger, arguments.floor, folder, arguments.scrapes, arguments.rounds, env)
        loads["lateness"] = load_average()
        quiet = run_logger(arguments.logger, folder, "quiet", 10, seconds, False, None, env)
        hammered = run_logger(arguments.logger, folder, "hammered", 10, seconds, True, 0, env)
        under_wine = []
        if arguments.wine_logger:
            loads["wine"] = load_average()
            under_wine = [
                ("without --metrics, under Wine",
                 run_logger(arguments.wine_logger, folder, "wine-quiet", 10, seconds, False, None,
                            env, ["wine"])),
                ("--metrics, scraped as fast as it can, under Wine",
                 run_logger(arguments.wine_logger, folder, "wine-hammered", 10, seconds, True, 0,
                            env, ["wine"]))]
        loads["end"] = load_average()
    if counts:
        print_instruction_counts(counts, loads["callgrind"], count_runs)
    print("CPU time, %s:" % loads["rounds"])
    print("%-44s %8s %8s %8s %12s %8s" % ("adcview-log at 200 ms, round by round", "RSS MiB",
                                           "peak MiB", "own MiB", "CPU/tick us", "scrapes"))
    for round_ in range(arguments.rounds):
        for name, figures in [("without --metrics", plain[round_]),
                              ("--metrics, one scrape a second", served[round_]),
                              ("--metrics, one scrape in 15 s", default[round_])]:
            print("%-44s %8.1f %8.1f %8.2f %12.1f %8.0f" % (
                "%d: %s" % (round_ + 1, name), figures["rss"], figures["peak"],
                figures["private"], figures["cpu_per_tick_us"], figures["scrapes"]))
    figure = {key: {run: median([f[key] for f in runs])
                    for run, runs in (("plain", plain), ("served", served), ("default", default))}
              for key in ("cpu_per_tick_us", "rss", "private")}
    print("--metrics, medians of %d: CPU per tick %.3f x without it at one scrape in 15 s, "
          "%.2f x at one scrape a second; resident memory %+.2f MiB, of which the process's own "
          "%+.2f MiB and the rest shared libraries' pages"
          % (arguments.rounds, figure["cpu_per_tick_us"]["default"] / figure["cpu_per_tick_us"]["plain"],
             figure["cpu_per_tick_us"]["served"] / figure["cpu_per_tick_us"]["plain"],
             figure["rss"]["served"] - figure["rss"]["plain"],
             figure["private"]["served"] - figure["private"]["plain"]))
    print()
    print("Against the floor, %s:" % loads["floor"])
    print("resident memory %+.2f MiB after 1,000 scrapes, %+.2f MiB after %d, against the run "
          "without --metrics (target: at most 1)"
          % (rss_first - figure["rss"]["plain"], rss_after - figure["rss"]["plain"], scrapes_done))
    print("CPU per scrape (medians of %d runs of %d over one connection, taken in turn): the "
          "server's thread %.1f us, a bare single-threaded poll() server answering the same bytes "
          "%.1f us: %.2f x (target: at most 2)"
          % (arguments.rounds, arguments.scrapes, floor_costs["logger"], floor_costs["floor"],
             floor_costs["logger"] / floor_costs["floor"]))
    print()
    print("Lateness, %s (Wine's runs: %s; at the end: %s):"
          % (loads["lateness"], loads.get("wine", "not run"), loads["end"]))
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
    if under_wine:
        print("under Wine: %+d ms against Wine's run without it (target: within 1)"
              % (percentile(under_wine[1][1]["lateness"], 0.99)
                 - percentile(under_wine[0][1]["lateness"], 0.99)))


if __name__ == "__main__":
    sys.exit(main())
