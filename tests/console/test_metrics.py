#!/usr/bin/python3
"""adcview-log --metrics as a real process: the page a scrape gets and promtool's verdict on it,
the shipped configuration and rules, addresses that cannot be listened on, hostile clients, and
a real Prometheus server scraping the logger every second.

Usage: test_metrics.py --program ADCVIEW_LOG --examples PACKAGING_PROMETHEUS_DIR [unittest options]
"""

import json
import os
import select
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

import logger_support as support
from logger_support import check_scans, read_rows, start, stop, wait_for_rows
from metrics_support import (check_run_figures, exact_volts, expected_after, free_port,
                             listening_port, receive_all, request, samples, scrape_on,
                             simulated_counts, wait_for_endpoint)

EXAMPLES = None  # set by main from --examples
CONTENT_TYPE = "text/plain; version=0.0.4; charset=utf-8"
REQUEST_DEADLINE_S = 5.0  # the logger's bound on a request's time
MAX_CONNECTIONS = 64
FAILED_SCAN = 5
SIMULATOR = support.ONE_DEVICE + ";error=7@%d" % FAILED_SCAN


class Logger(unittest.TestCase):
    """A logger with --metrics on a free port, stopped (and checked) after each test."""
    interval = "50ms"

    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="adcview-metrics-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.rows_path = os.path.join(self.folder, "bench.csv")
        self.port = free_port()
        self.process = start(["--interval", self.interval, "--metrics", str(self.port),
                              "-o", self.rows_path], simulator=SIMULATOR)
        self.addCleanup(self.end_logger)
        wait_for_endpoint(self.port, self.process)

    def end_logger(self):
        """Stops a logger the test left running: a clean stop still (and, in a sanitizer
        build, nothing the sanitizers found on the way out)."""
        if self.process.poll() is not None:
            return
        try:
            status, _, err = stop(self.process)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate(timeout=20)
            raise
        self.assertEqual(status, 0, err)

    def stop_logger(self):
        status, _, err = stop(self.process)
        self.assertEqual(status, 0, err)
        return err


class Page(Logger):
    def test_a_scrape_passes_promtool_and_matches_the_scans(self):
        wait_for_rows(self.rows_path, FAILED_SCAN + 5)
        status, headers, page = request(self.port)
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], CONTENT_TYPE)
        check = subprocess.run(["promtool", "check", "metrics"], input=page,
                               capture_output=True, timeout=30)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

        found = samples(page)
        check_run_figures(self, found, FAILED_SCAN)
        self.assertEqual(found['adcview_device_info{slot="auto",product_id="0x8070",'
                               'device="Bench ADC",version="%s"}' % self.version()], "1")
        # The last scan's time is a row's time: within the run, in ms.
        stamp = found["adcview_last_scan_timestamp_seconds"]
        self.assertRegex(stamp, r"^\d{10}\.\d{3}$")
        self.assertLess(abs(float(stamp) - time.time()), 5)

    def version(self):
        return support.run(["--version"]).stdout.split()[-1]

    def test_plain_http_loads_no_tls_and_says_nothing_of_it(self):
        # Plain HTTP: no TLS library or plugin is loaded for it (OpenSSL alone costs 4 MiB).
        self.assertEqual(request(self.port)[0], 200)
        with open("/proc/%d/maps" % self.process.pid) as maps:
            files = {line.split()[-1] for line in maps if "/" in line}
        self.assertEqual(sorted(path for path in files if any(
            tls in path for tls in ("libcrypto", "libssl", "/plugins/tls/"))), [])
        err = self.stop_logger()
        for line in err.splitlines():  # the logger's own lines, no complaint of Qt's
            self.assertTrue(line.startswith("adcview-log: "), err)

    def test_head_has_the_headers_and_no_body(self):
        _, get_headers, page = request(self.port)
        # A raw socket: what comes after the headers, exactly; closed by the logger as asked,
        # well before a request's deadline would.
        with socket.create_connection(("127.0.0.1", self.port), timeout=2) as raw:
            raw.sendall(b"HEAD /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            answer = receive_all(raw)
        head, _, body = answer.partition(b"\r\n\r\n")
        self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"), answer)
        self.assertIn(("Content-Type: " + CONTENT_TYPE).encode(), head)
        self.assertEqual(get_headers["Content-Type"], CONTENT_TYPE)
        self.assertRegex(head.decode(), r"Content-Length: \d+")
        self.assertEqual(body, b"")

    def test_only_get_and_head_of_metrics(self):
        cases = [("GET", "/", 404), ("GET", "/metrics/", 404), ("GET", "/metricsx", 404),
                 ("HEAD", "/other", 404), ("POST", "/metrics", 405), ("PUT", "/metrics", 405),
                 ("DELETE", "/metrics", 405), ("OPTIONS", "/metrics", 405),
                 ("GET", "/metrics?x=1", 200)]
        for method, path, expected in cases:
            with self.subTest(method=method, path=path):
                status, headers, _ = request(self.port, method, path)
                self.assertEqual(status, expected)
                if expected == 405:
                    self.assertEqual(headers.get("Allow"), "GET, HEAD")


class Examples(unittest.TestCase):
    def test_rules_and_scrape_configuration_pass_promtool(self):
        for what, name in [("rules", "adcview-rules.yml"), ("config", "adcview-scrape.yml")]:
            with self.subTest(name=name):
                check = subprocess.run(["promtool", "check", what, name], cwd=EXAMPLES,
                                       capture_output=True, text=True, timeout=30)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                self.assertIn("SUCCESS", check.stdout)


class Linking(unittest.TestCase):
    def test_the_server_is_a_module_with_no_network_library_and_no_gui(self):
        # Asio over the system's sockets: nothing beyond the C++ runtime and Qt Core, and in
        # a module, so that runs without --metrics do not page any of it in.
        def libraries(path):
            return subprocess.run(["ldd", path], capture_output=True, text=True, timeout=30,
                                  check=True).stdout
        program = libraries(support.PROGRAM)
        module_path = os.path.join(os.path.dirname(support.PROGRAM), "lib", "adcview",
                                   "adcview-log-metrics.so")
        module = libraries(module_path)
        for library in ("libQt6Network", "libQt6HttpServer", "libssl", "libcrypto", "libboost",
                        "libQt6Gui", "libQt6Widgets", "libX11", "libEGL", "libGL"):
            self.assertNotIn(library, program + module)
        symbols = subprocess.run(["nm", "-C", support.PROGRAM], capture_output=True, text=True,
                                 timeout=30, check=True).stdout
        self.assertNotIn("boost::", symbols)


class ListenFailures(unittest.TestCase):
    def test_an_address_that_cannot_be_listened_on_is_one_line_and_71(self):
        port = listening_port(self)
        folder = tempfile.TemporaryDirectory(prefix="adcview-metrics-")
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, "never.csv")
        cases = [
            (str(port), "cannot listen on 127.0.0.1:%d for --metrics: " % port, "in use"),
            ("192.0.2.1:9464", "cannot listen on 192.0.2.1:9464 for --metrics: ",
             "not available"),
        ]
        for value, line, cause in cases:
            with self.subTest(value=value):
                result = support.run(["--metrics", value, "-o", path])
                self.assertEqual(result.returncode, 71, result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("adcview-log: " + line), lines[0])
                self.assertIn(cause, lines[0])
                self.assertFalse(os.path.exists(path))

    def test_without_its_module_metrics_are_one_line_and_71(self):
        folder = tempfile.TemporaryDirectory(prefix="adcview-metrics-")
        self.addCleanup(folder.cleanup)
        alone = os.path.join(folder.name, "adcview-log")
        shutil.copy(support.PROGRAM, alone)
        device_library = os.path.join(os.path.dirname(support.PROGRAM), "korvex")
        result = subprocess.run([alone, "--metrics", str(free_port()), "-o",
                                 os.path.join(folder.name, "never.csv")],
                                capture_output=True, text=True, timeout=30,
                                env=support.environment(LD_LIBRARY_PATH=device_library))
        self.assertEqual(result.returncode, 71, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith(
            "adcview-log: --metrics: cannot load adcview-log-metrics.so: "), lines[0])
        self.assertFalse(os.path.exists(os.path.join(folder.name, "never.csv")))

    def test_ipv6_loopback_in_brackets(self):
        if not socket.has_ipv6 or not os.path.exists("/proc/net/if_inet6"):
            self.skipTest("no IPv6 here")
        port = free_port()
        folder = tempfile.TemporaryDirectory(prefix="adcview-metrics-")
        self.addCleanup(folder.cleanup)
        process = start(["--interval", "50ms", "--metrics", "[::1]:%d" % port,
                         "-o", os.path.join(folder.name, "b.csv")])
        try:
            status, _, _ = wait_for_endpoint(port, process, host="::1")
            self.assertEqual(status, 200)
            with self.assertRaises(OSError):  # not on the IPv4 loopback
                request(port, host="127.0.0.1", timeout=1)
        finally:
            status, _, err = stop(process)
        self.assertEqual(status, 0, err)


class HostileClients(Logger):
    """Each client in turn while the logger ticks every 50 ms; afterwards every row is there,
    each in its own deadline's interval, and a normal scrape still answers."""

    def closed_within(self, sock, seconds):
        sock.settimeout(seconds)
        try:
            return receive_all(sock)
        except socket.timeout:
            self.fail("the connection was still open after %.1f s" % seconds)

    def oversized_request(self):
        """A header section over the bound: 431, and closed."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as sock:
            try:
                sock.sendall(b"GET /metrics HTTP/1.1\r\nX-Pad: " + b"a" * 100_000 + b"\r\n\r\n")
            except (BrokenPipeError, ConnectionResetError):
                return  # dropped while it was still sending: as good
            answer = self.closed_within(sock, 3)
        self.assertTrue(answer.startswith(b"HTTP/1.1 431 "), answer[:200])

    def malformed_requests(self):
        """Each answered 400 and closed at once, not left to the request's deadline."""
        cases = {
            "not HTTP": b"GARBAGE\x00\xff NOT HTTP\r\n\r\n",
            "a TLS hello": bytes.fromhex("160301002e0100002a0303") + bytes(32) + b"\r\n\r\n",
            "an extra token in the request line": b"GET /metrics HTTP/1.1 extra\r\nHost: x\r\n\r\n",
            "a header line without a colon": b"GET /metrics HTTP/1.1\r\nHost: x\r\nNoColon\r\n\r\n",
            "Content-Length: abc": b"GET /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n",
            "two Content-Lengths that differ":
                b"GET /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n"
                b"\r\nab",
            "HTTP/1.1 without Host": b"GET /metrics HTTP/1.1\r\n\r\n",
        }
        for name, sent in cases.items():
            with self.subTest(request=name):
                with socket.create_connection(("127.0.0.1", self.port), timeout=5) as sock:
                    sock.sendall(sent)
                    answer = self.closed_within(sock, 3)
                self.assertTrue(answer.startswith(b"HTTP/1.1 400 "), answer[:200])
                self.assertNotIn(b"adcview_", answer)

    def idle_connection(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as sock:
            began = time.monotonic()
            self.assertEqual(self.closed_within(sock, REQUEST_DEADLINE_S + 3), b"")
            self.assertGreater(time.monotonic() - began, REQUEST_DEADLINE_S - 1)

    def slow_request(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as sock:
            sock.settimeout(1)
            began = time.monotonic()
            for byte in b"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n":
                try:
                    sock.sendall(bytes([byte]))
                except (BrokenPipeError, ConnectionResetError):
                    break
                if time.monotonic() - began > REQUEST_DEADLINE_S + 3:
                    self.fail("a request a byte at a time was never dropped")
                time.sleep(0.5)
            sock.settimeout(3)
            self.assertNotIn(b"200 OK", receive_all(sock))

    def idle_flood(self):
        """200 connections that send nothing, held open: the bound (64) is never full of them
        for a real scrape, which closes the one that has waited longest instead; the oldest
        ones are closed as new ones come."""
        sockets = []
        try:
            for _ in range(200):
                sockets.append(socket.create_connection(("127.0.0.1", self.port), timeout=5))
            for scrape in range(3):
                began = time.monotonic()
                status, _, page = request(self.port, timeout=5)
                self.assertEqual(status, 200)
                self.assertIn(b"adcview_scans_total", page)
                self.assertLess(time.monotonic() - began, 1.0, "scrape %d" % (scrape + 1))
            # The first hundred were closed to make room, each well before its deadline.
            oldest = set(sockets[:100])
            deadline = time.monotonic() + REQUEST_DEADLINE_S - 2
            while oldest and time.monotonic() < deadline:
                readable, _, _ = select.select(list(oldest), [], [], 0.2)
                for sock in readable:
                    try:
                        ended = sock.recv(1) == b""
                    except ConnectionResetError:
                        ended = True
                    if ended:
                        oldest.discard(sock)
            self.assertEqual(len(oldest), 0, "the oldest idle connections left open")
        finally:
            for sock in sockets:
                sock.close()

    def fast_scraper(self):
        scrapes = 0
        ends = time.monotonic() + 3
        while time.monotonic() < ends:
            status, _, page = request(self.port)
            self.assertEqual(status, 200)
            scrapes += 1
        self.assertGreater(scrapes, 30)

    def test_hostile_clients_leave_the_ticks_and_rows_alone(self):
        cases = [self.malformed_requests, self.oversized_request, self.idle_connection,
                 self.slow_request, self.idle_flood, self.fast_scraper]
        for case in cases:
            with self.subTest(client=case.__name__):
                case()
                self.assertIsNone(self.process.poll(), "the logger ended")
                status, _, page = request(self.port)
                self.assertEqual(status, 200)
                self.assertIn(b"adcview_scans_total", page)
        status, out, err = stop(self.process)
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "", "the server wrote to standard output")
        rows = read_rows(self.rows_path)
        self.assertGreater(len(rows), 200)
        check_scans(self, rows[:FAILED_SCAN - 1])
        check_scans(self, rows[FAILED_SCAN:], first_scan=FAILED_SCAN + 1)
        # The deadlines kept: a tick that waited for a client would miss the deadlines of the
        # client's whole life (seconds). This machine's scheduler may make a tick miss one now
        # and then (the figures are in the benchmark), never a run of them.
        deadlines = [round(float(row[1]) * 1000) // 50 for row in rows]
        self.assertEqual(deadlines, sorted(set(deadlines)), "two rows on one deadline")
        missed = deadlines[-1] + 1 - len(rows)
        self.assertLessEqual(missed, len(rows) // 50, "%d deadlines missed" % missed)
        longest = max(later - earlier for earlier, later in zip(deadlines, deadlines[1:]))
        self.assertLessEqual(longest, 5, "a gap of %d intervals" % longest)
        self.assertIn("%d rows written" % len(rows), err)


class KeptConnection(Logger):
    """An answered connection waits for its next request past the request deadline, as a
    Prometheus server's does between scrapes; the request itself still has the deadline, and
    the cap still closes such a connection first when it has waited longest."""

    def kept(self):
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        self.addCleanup(sock.close)
        self.assertEqual(scrape_on(sock), b"HTTP/1.1 200 OK")
        return sock

    def test_a_second_request_after_more_than_the_deadline_of_quiet_is_answered(self):
        sock = self.kept()
        time.sleep(REQUEST_DEADLINE_S + 1.5)
        self.assertEqual(scrape_on(sock), b"HTTP/1.1 200 OK")

    def test_a_request_half_sent_on_a_kept_connection_is_still_dropped(self):
        sock = self.kept()
        sock.sendall(b"GET /metrics HTTP/1.1\r\nHost: x\r\n")
        began = time.monotonic()
        sock.settimeout(REQUEST_DEADLINE_S + 3)
        try:
            answer = receive_all(sock)
        except socket.timeout:
            self.fail("a half-sent request was still open after %.1f s" % (REQUEST_DEADLINE_S + 3))
        self.assertEqual(answer, b"")
        self.assertGreater(time.monotonic() - began, REQUEST_DEADLINE_S - 1)

    def test_at_the_cap_the_kept_connection_that_waited_longest_is_closed_first(self):
        sock = self.kept()
        crowd = []
        try:
            for _ in range(MAX_CONNECTIONS):
                crowd.append(socket.create_connection(("127.0.0.1", self.port), timeout=5))
            sock.settimeout(REQUEST_DEADLINE_S - 2)
            try:
                self.assertEqual(receive_all(sock), b"")
            except socket.timeout:
                self.fail("the kept connection was left open at the cap")
            status, _, _ = request(self.port)
            self.assertEqual(status, 200)
        finally:
            for other in crowd:
                other.close()


class WithPrometheus(Logger):
    """Debian's prometheus scraping the logger every second on loopback."""

    def setUp(self):
        if not shutil.which("prometheus"):
            self.skipTest("prometheus is not installed")
        super().setUp()
        self.api_port = free_port()
        config = os.path.join(self.folder, "prometheus.yml")
        with open(config, "w", encoding="utf-8") as file:
            file.write("global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                       "scrape_configs:\n  - job_name: adcview\n    static_configs:\n"
                       "      - targets: ['127.0.0.1:%d']\n" % self.port)
        self.server = subprocess.Popen(
            ["prometheus", "--config.file=" + config,
             "--storage.tsdb.path=" + os.path.join(self.folder, "data"),
             "--web.listen-address=127.0.0.1:%d" % self.api_port],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.end_server)

    def end_server(self):
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.server.kill()
        self.server.communicate(timeout=20)

    def query(self, expression, at=None):
        arguments = {"query": expression}
        if at is not None:
            arguments["time"] = "%.3f" % at
        url = "http://127.0.0.1:%d/api/v1/query?%s" % (self.api_port,
                                                       urllib.parse.urlencode(arguments))
        with urllib.request.urlopen(url, timeout=10) as answer:
            body = json.load(answer)
        self.assertEqual(body["status"], "success", body)
        return {json.dumps(item["metric"], sort_keys=True): item["value"][1]
                for item in body["data"]["result"]}

    def value(self, expression, at, **labels):
        found = self.query(expression, at)
        for key, value in found.items():
            metric = json.loads(key)
            if all(metric.get(name) == wanted for name, wanted in labels.items()):
                return float(value)
        self.fail("%s: no sample in %s" % (expression, found))

    def wait_until(self, expression, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.assertIsNone(self.server.poll(), "prometheus ended: %s" % self.server.stderr)
            try:
                if self.query(expression):
                    return
            except OSError:
                pass
            time.sleep(0.25)
        self.fail("never true: " + expression)

    def test_prometheus_sees_the_simulators_readings(self):
        # Up, past the failed scan, and scraped at least five times.
        self.wait_until('up{job="adcview"} == 1')
        # Long enough that the rates below are not cut at a counter's start.
        self.wait_until("adcview_scans_total > 200")
        self.wait_until("count_over_time(adcview_scans_total[1m]) >= 5")
        at = time.time()
        scans = int(self.value("adcview_scans_total", at))
        self.assertEqual(self.value('up{job="adcview"}', at), 1)
        self.assertEqual(self.value("adcview_scan_failures_total", at), 1)
        self.assertEqual(self.value("adcview_rows_written_total", at), scans)
        self.assertEqual(self.value("adcview_last_scan_error_code", at), 0)
        expected = expected_after(scans, FAILED_SCAN)
        for channel in (0, 1):
            with self.subTest(channel=channel):
                label = str(channel)
                latest = expected["latest"][channel]
                self.assertEqual(self.value("adcview_channel_raw", at, channel=label), latest)
                self.assertEqual(self.value("adcview_channel_volts", at, channel=label),
                                 float(exact_volts(latest)))
                # The mean since the start from the raw _sum and _count ...
                mean = self.value("adcview_reading_volts_sum / adcview_reading_volts_count",
                                  at, channel=label)
                self.assertAlmostEqual(mean, expected["sums"][channel] * 0.0000625 /
                                       expected["good"], places=9)
                # ... and between two scrapes from their rates.
                window = "[3s]"
                rate_mean = self.value(
                    "rate(adcview_reading_volts_sum%s) / rate(adcview_reading_volts_count%s)"
                    % (window, window), at, channel=label)
                first, last = self.range_ends("adcview_scans_total" + window, at)
                between = [simulated_counts(n)[channel] for n in range(first + 1, last + 1)
                           if n != FAILED_SCAN]
                self.assertAlmostEqual(rate_mean, sum(between) * 0.0000625 / len(between),
                                       places=9)

    def range_ends(self, expression, at):
        """The first and last values of a range vector's single series at `at`."""
        url = "http://127.0.0.1:%d/api/v1/query?%s" % (
            self.api_port, urllib.parse.urlencode({"query": expression, "time": "%.3f" % at}))
        with urllib.request.urlopen(url, timeout=10) as answer:
            values = json.load(answer)["data"]["result"][0]["values"]
        self.assertGreaterEqual(len(values), 2, values)
        return int(float(values[0][1])), int(float(values[-1][1]))


def take_examples(arguments):
    global EXAMPLES
    EXAMPLES = arguments.examples


if __name__ == "__main__":
    support.main(["--examples"], take_examples)
