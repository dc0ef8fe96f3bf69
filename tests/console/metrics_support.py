"""What the metrics tests share: free loopback ports, a scrape over HTTP, the page read as
samples, the simulator's expected figures, and a page's figures checked against them."""

import http.client
import socket
import time

from logger_support import exact_volts, simulated_counts


def free_port():
    """A loopback port nobody listens on now (the kernel's choice)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listening_port(testcase):
    """A loopback port that a socket of the test's listens on until the test ends."""
    taken = socket.socket()
    testcase.addCleanup(taken.close)
    taken.bind(("127.0.0.1", 0))
    taken.listen()
    return taken.getsockname()[1]


def request(port, method="GET", path="/metrics", host="127.0.0.1", timeout=5):
    connection = http.client.HTTPConnection(host, port, timeout=timeout)
    try:
        connection.request(method, path)
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    finally:
        connection.close()


def wait_for_endpoint(port, process, timeout=20.0, host="127.0.0.1"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise AssertionError("the logger ended: %s" % process.stderr.read())
        try:
            return request(port, host=host)
        except OSError:
            time.sleep(0.05)
    raise AssertionError("no answer on port %d" % port)


def receive_all(sock, limit=1 << 20):
    """What the peer sends until it closes (or resets) the connection."""
    data = b""
    while len(data) < limit:
        try:
            chunk = sock.recv(65536)
        except ConnectionResetError:
            break
        if not chunk:
            break
        data += chunk
    return data


def scrape_on(sock):
    """One GET of /metrics over an open connection, its answer read by its Content-Length: the
    status line, or b"" if the server had closed the connection."""
    sock.sendall(b"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n")
    data = b""
    while b"\r\n\r\n" not in data:
        try:
            chunk = sock.recv(65536)
        except (ConnectionResetError, BrokenPipeError):
            return b""
        if not chunk:
            return b""
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = int(head.lower().split(b"content-length:")[1].split(b"\r\n")[0])
    while len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            break
        body += chunk
    return head.split(b"\r\n")[0]


def samples(page):
    """The page's samples: 'name{labels}' to the value's text."""
    found = {}
    for line in page.decode("utf-8").splitlines():
        if line and not line.startswith("#"):
            key, value = line.rsplit(" ", 1)
            found[key] = value
    return found


def expected_after(scans, failed_scan=None):
    """The simulator's figures after `scans` scans, one of them failed: the latest good counts,
    the sums of the good counts and their number, per channel."""
    good = [n for n in range(1, scans + 1) if n != failed_scan]
    counts = [simulated_counts(n) for n in good]
    return {
        "latest": counts[-1],
        "sums": [sum(c[channel] for c in counts) for channel in (0, 1)],
        "good": len(good),
    }


def check_run_figures(testcase, found, failed_scan):
    """A page's samples (`found`) hold the simulator's figures for the scans they count, one of
    them (`failed_scan`) failed and every scan written as a row."""
    scans = int(found["adcview_scans_total"])
    expected = expected_after(scans, failed_scan)
    testcase.assertEqual(found["adcview_scan_failures_total"], "1")
    testcase.assertEqual(found["adcview_rows_written_total"], str(scans))
    testcase.assertEqual(found["adcview_last_scan_error_code"], "0")
    for channel in (0, 1):
        label = '{channel="%d"}' % channel
        latest = expected["latest"][channel]
        testcase.assertEqual(found["adcview_channel_raw" + label], str(latest))
        testcase.assertEqual(found["adcview_channel_volts" + label], exact_volts(latest))
        testcase.assertEqual(found["adcview_reading_volts_sum" + label],
                             exact_volts(expected["sums"][channel]))
        testcase.assertEqual(found["adcview_reading_volts_count" + label],
                             str(expected["good"]))
