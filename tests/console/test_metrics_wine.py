#!/usr/bin/python3
"""adcview-log.exe --metrics under Wine, scraped from the Linux side: the same metrics and values
as on Linux for the same simulator script, 404 and 405, a malformed and an oversized request
refused, an idle flood that keeps no scrape out, Debian's prometheus scraping it, and Ctrl+C a
clean and prompt stop with whole rows; one logger serves those cases, as starting one under Wine
takes seconds. Then the IPv6 loopback, and status 71 with one line where it cannot listen.

Usage: test_metrics_wine.py --program ADCVIEW_LOG_EXE [unittest options]
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

import logger_support as support
from logger_support import check_scans, read_rows, wait_for_rows
from metrics_support import (check_run_figures, free_port, listening_port, receive_all,
                             request, samples, scrape_on, wait_for_endpoint)

WINE = ["wine"]
REQUEST_DEADLINE_S = 5.0  # the logger's bound on a request's time
FAILED_SCAN = 5
SIMULATOR = support.ONE_DEVICE + ";error=7@%d" % FAILED_SCAN
# Every sample's name and labels, as the Linux build serves them (the version label aside).
LINUX_SAMPLES = sorted([
    "adcview_scans_total", "adcview_scan_failures_total", "adcview_rows_written_total",
    "adcview_last_scan_timestamp_seconds", "adcview_last_scan_error_code",
    'adcview_channel_raw{channel="0"}', 'adcview_channel_raw{channel="1"}',
    'adcview_channel_volts{channel="0"}', 'adcview_channel_volts{channel="1"}',
    'adcview_reading_volts_sum{channel="0"}', 'adcview_reading_volts_sum{channel="1"}',
    'adcview_reading_volts_count{channel="0"}', 'adcview_reading_volts_count{channel="1"}',
    'adcview_device_info{slot="auto",product_id="0x8070",device="Bench ADC",version=VERSION}',
])


def sent_and_answered(port, data, timeout=5):
    """What the logger answers to these bytes, until it closes the connection."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as sock:
        try:
            sock.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            return b""
        return receive_all(sock)


class MetricsUnderWine(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="adcview-metrics-wine-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.rows_path = os.path.join(self.folder, "bench.csv")
        self.port = free_port()
        self.process = support.start(["--interval", "50ms", "--metrics", str(self.port),
                                      "-o", self.rows_path], simulator=SIMULATOR, prefix=WINE,
                                     WINEDEBUG="-all")
        self.addCleanup(self.kill_left_over)
        wait_for_endpoint(self.port, self.process, timeout=90)

    def kill_left_over(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate(timeout=30)

    def test_served_as_on_linux_and_stopped_by_ctrl_c(self):
        with self.subTest(case="the page"):
            self.check_page()
        with self.subTest(case="other paths and methods"):
            for method, path, expected in [("GET", "/", 404), ("HEAD", "/other", 404),
                                           ("POST", "/metrics", 405), ("HEAD", "/metrics", 200)]:
                status, headers, body = request(self.port, method, path)
                self.assertEqual(status, expected, (method, path))
                if expected == 405:
                    self.assertEqual(headers.get("Allow"), "GET, HEAD")
        with self.subTest(case="malformed and oversized requests"):
            answer = sent_and_answered(self.port, b"GET /metrics HTTP/1.1\r\nHost: x\r\n"
                                                  b"NoColon\r\n\r\n")
            self.assertTrue(answer.startswith(b"HTTP/1.1 400 "), answer[:200])
            answer = sent_and_answered(self.port, b"GET /metrics HTTP/1.1\r\nX-Pad: " +
                                       b"a" * 100_000 + b"\r\n\r\n")
            self.assertTrue(answer == b"" or answer.startswith(b"HTTP/1.1 431 "), answer[:200])
        with self.subTest(case="a kept connection"):
            self.check_kept_connection()
        with self.subTest(case="an idle flood"):
            self.check_idle_flood()
        with self.subTest(case="prometheus"):
            self.check_prometheus()
        # Ctrl+C waits for no client: one connection idle, one half way through its request,
        # each of which the server would otherwise keep for up to its request deadline.
        idle = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        self.addCleanup(idle.close)
        partial = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        self.addCleanup(partial.close)
        partial.sendall(b"GET /metrics HTTP/1.1\r\nHost: bench\r\n")
        time.sleep(0.5)
        began = time.monotonic()
        status, out, err = support.stop(self.process, signal.SIGINT, timeout=60)
        stopped_in = time.monotonic() - began
        self.assertEqual(status, 0, err)
        self.assertLess(stopped_in, REQUEST_DEADLINE_S - 1)
        self.assertIn("stopped by Ctrl+C", err)
        self.assertEqual(out, "")
        self.assertEqual(receive_all(idle), b"")
        self.assertEqual(receive_all(partial), b"")
        rows = read_rows(self.rows_path)
        check_scans(self, rows[:FAILED_SCAN - 1])
        check_scans(self, rows[FAILED_SCAN:], first_scan=FAILED_SCAN + 1)

    def check_page(self):
        wait_for_rows(self.rows_path, FAILED_SCAN + 5, timeout=60)
        status, headers, page = request(self.port)
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "text/plain; version=0.0.4; charset=utf-8")
        check = subprocess.run(["promtool", "check", "metrics"], input=page,
                               capture_output=True, timeout=30)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        found = samples(page)
        version = [key for key in found if key.startswith("adcview_device_info")][0]
        version = version[version.index("version=") + len("version="):-1]
        self.assertEqual(sorted(key.replace(version, "VERSION") for key in found),
                         LINUX_SAMPLES)
        check_run_figures(self, found, FAILED_SCAN)
        self.assertRegex(found["adcview_last_scan_timestamp_seconds"], r"^\d{10}\.\d{3}$")

    def check_kept_connection(self):
        """Answered again after more than the request deadline of quiet; a request half sent on
        it then is still dropped at the deadline."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as sock:
            self.assertEqual(scrape_on(sock), b"HTTP/1.1 200 OK")
            time.sleep(REQUEST_DEADLINE_S + 1.5)
            self.assertEqual(scrape_on(sock), b"HTTP/1.1 200 OK")
            sock.sendall(b"GET /metrics HTTP/1.1\r\nHost: x\r\n")
            sock.settimeout(REQUEST_DEADLINE_S + 3)
            self.assertEqual(receive_all(sock), b"")

    def check_idle_flood(self):
        sockets = []
        try:
            for _ in range(200):
                sockets.append(socket.create_connection(("127.0.0.1", self.port), timeout=5))
            for scrape in range(3):
                began = time.monotonic()
                status, _, page = request(self.port)
                self.assertEqual(status, 200)
                self.assertIn(b"adcview_scans_total", page)
                self.assertLess(time.monotonic() - began, 1.0, "scrape %d" % (scrape + 1))
        finally:
            for sock in sockets:
                sock.close()

    def check_prometheus(self):
        if not shutil.which("prometheus"):
            self.skipTest("prometheus is not installed")
        api_port = free_port()
        config = os.path.join(self.folder, "prometheus.yml")
        with open(config, "w", encoding="utf-8") as file:
            file.write("global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                       "scrape_configs:\n  - job_name: adcview\n    static_configs:\n"
                       "      - targets: ['127.0.0.1:%d']\n" % self.port)
        server = subprocess.Popen(
            ["prometheus", "--config.file=" + config,
             "--storage.tsdb.path=" + os.path.join(self.folder, "data"),
             "--web.listen-address=127.0.0.1:%d" % api_port],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            query = "http://127.0.0.1:%d/api/v1/query?%s" % (api_port, urllib.parse.urlencode(
                {"query": 'up{job="adcview"} == 1 and on() adcview_scans_total > 0'}))
            deadline = time.monotonic() + 60
            while True:
                self.assertIsNone(server.poll(), "prometheus ended")
                try:
                    with urllib.request.urlopen(query, timeout=5) as answer:
                        if json.load(answer)["data"]["result"]:
                            break
                except OSError:
                    pass
                self.assertLess(time.monotonic(), deadline, "up never 1")
                time.sleep(0.25)
        finally:
            server.terminate()
            try:
                server.wait(timeout=20)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()


def end(process):
    """Ends a logger a test left running."""
    if process.poll() is None:
        process.kill()
        process.communicate(timeout=30)


class ListeningUnderWine(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="adcview-metrics-wine-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def start_logger(self, metrics, name):
        process = support.start(["--interval", "50ms", "--metrics", metrics,
                                 "-o", os.path.join(self.folder, name)],
                                prefix=WINE, WINEDEBUG="-all")
        self.addCleanup(end, process)
        return process

    def test_ipv6_loopback_in_brackets(self):
        if not socket.has_ipv6 or not os.path.exists("/proc/net/if_inet6"):
            self.skipTest("no IPv6 here")
        port = free_port()
        process = self.start_logger("[::1]:%d" % port, "v6.csv")
        status, _, page = wait_for_endpoint(port, process, timeout=90, host="::1")
        self.assertEqual(status, 200)
        self.assertIn(b"adcview_scans_total", page)
        with self.assertRaises(OSError):  # not on the IPv4 loopback
            request(port, host="127.0.0.1", timeout=1)
        status, out, err = support.stop(process, signal.SIGINT, timeout=60)
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "")

    def test_an_address_that_cannot_be_listened_on_is_one_line_and_71(self):
        linux_port = listening_port(self)
        windows_port = free_port()
        windows_listener = self.start_logger(str(windows_port), "first.csv")
        wait_for_endpoint(windows_port, windows_listener, timeout=90)
        in_use, not_here = "the address is in use", "the address is not available on this machine"
        cases = [
            ("a Linux program's port", str(linux_port), "127.0.0.1:%d" % linux_port, in_use),
            ("another adcview-log.exe's port", str(windows_port), "127.0.0.1:%d" % windows_port,
             in_use),
            ("an address not on this machine", "192.0.2.1:9464", "192.0.2.1:9464", not_here),
        ]
        for case, value, shown, cause in cases:
            with self.subTest(case=case):
                path = os.path.join(self.folder, "never.csv")
                result = support.run(["--metrics", value, "-o", path], prefix=WINE, timeout=120,
                                     WINEDEBUG="-all")
                self.assertEqual(result.returncode, 71, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.splitlines(),
                                 ["adcview-log: cannot listen on %s for --metrics: %s"
                                  % (shown, cause)])
                self.assertFalse(os.path.exists(path))
        # The port stays the first logger's: the second took none of its connections.
        for _ in range(5):
            status, _, _ = request(windows_port)
            self.assertEqual(status, 200)
        self.assertIsNone(windows_listener.poll())


if __name__ == "__main__":
    support.main()
