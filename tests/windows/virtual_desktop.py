"""Wine's virtual desktop, where Wine draws the Windows frame and title bar itself as Windows
does, on a private X screen large enough for it; and adcview.exe run there at a chosen DPI
(Wine reads the screen's DPI from the prefix's LogPixels when a program starts).

window_probe.exe (WindowProbe.cpp) reads the windows there as Windows sees them and gives input
as a user does. Needs wine, Xvfb and a Wine prefix (WINEPREFIX) whose server is running."""
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

DESKTOP_SIZE = (2560, 1440)  # wide enough for the main window at 200 %
# The X screen the desktops lie on: room for any of them (1024 x 768 at 200 % too).
X_SCREEN_SIZE = (2560, 1536)
DPI_KEY = r"HKCU\Control Panel\Desktop"
# Wine ends a virtual desktop once its last window closes, and starts it again for the next
# program that asks for it, at the size given here.
DESKTOPS_KEY = r"HKCU\Software\Wine\Explorer\Desktops"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Image:
    """RGB pixels, as the probe writes them (binary PPM)."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def read_ppm(cls, path):
        with open(path, "rb") as ppm:
            magic, size, depth, pixels = ppm.read().split(b"\n", 3)
        assert magic == b"P6" and depth == b"255", path
        width, height = map(int, size.split())
        return cls(width, height, pixels)

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return self.rgb[at], self.rgb[at + 1], self.rgb[at + 2]

    def crop(self, left, top, width, height):
        rows = [self.rgb[3 * ((top + y) * self.width + left):3 * ((top + y) * self.width + left +
                                                                    width)]
                for y in range(height)]
        return Image(width, height, b"".join(rows))

    def points(self, match):
        """The (x, y) of every pixel that match((r, g, b)) accepts."""
        return [(x, y) for y in range(self.height) for x in range(self.width)
                if match(self.pixel(x, y))]

    def write_png(self, path):
        raw = b"".join(b"\0" + self.rgb[3 * y * self.width:3 * (y + 1) * self.width]
                       for y in range(self.height))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data)))

        with open(path, "wb") as png:
            png.write(b"\x89PNG\r\n\x1a\n" +
                      chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0,
                                                 0)) +
                      chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bounding_box(points):
    """left, top, right, bottom (inclusive) of points, or None."""
    if not points:
        return None
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return min(xs), min(ys), max(xs), max(ys)


class Rects:
    """What the probe reports of a window: frame, client area, screen and the screen's work area
    as (left, top, right, bottom) in screen pixels, its DPI and its DPI awareness (0: none, the
    system scales it)."""

    def __init__(self, report):
        values = dict(line.split(" ", 1) for line in report.strip().splitlines())
        self.frame, self.client, self.screen, self.work = (
            tuple(map(int, values[key].split())) for key in ("frame", "client", "screen", "work"))
        self.dpi = int(values["dpi"])
        self.awareness = int(values["awareness"])

    @property
    def client_size(self):
        return self.client[2] - self.client[0], self.client[3] - self.client[1]

    def __str__(self):
        left, top, right, bottom = self.frame
        return (f"frame {right - left} x {bottom - top} at {left},{top}, client "
                f"{self.client_size[0]} x {self.client_size[1]} at "
                f"{self.client[0]},{self.client[1]}, DPI {self.dpi}")


class Session:
    """A private X screen; one virtual desktop on it for each DPI and size asked for. Ends all it
    started and sets the prefix back to 96 DPI."""

    def __init__(self, probe):
        self.probe = probe
        self.folder = tempfile.mkdtemp(prefix="adcview-desktop-")
        self.desktops = {}
        display_file = os.path.join(self.folder, "display")
        with open(display_file, "w") as display:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(display.fileno()), "-screen", "0",
                 f"{X_SCREEN_SIZE[0]}x{X_SCREEN_SIZE[1]}x24", "-nolisten", "tcp"],
                pass_fds=(display.fileno(),), stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while os.path.getsize(display_file) == 0:
            if time.monotonic() > deadline:
                self.close()
                raise AssertionError("Xvfb did not start")
            time.sleep(0.1)
        with open(display_file) as display:
            self.env = dict(os.environ, DISPLAY=":" + display.read().strip(), WINEDEBUG="-all")

    def wine(self, *arguments, timeout=60, check=True):
        result = subprocess.run(["wine", *arguments], env=self.env, capture_output=True,
                                text=True, errors="replace", timeout=timeout)
        if check and result.returncode != 0:
            raise AssertionError(f"wine {arguments} exited {result.returncode}: "
                                 f"{result.stdout[-500:]} {result.stderr[-1500:]}")
        return result

    def set_dpi(self, dpi):
        self.wine("reg", "add", DPI_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
                  "/f")

    def desktop(self, dpi, size=DESKTOP_SIZE):
        """The name of the virtual desktop of size (width, height) for dpi, started the first
        time."""
        if (dpi, size) not in self.desktops:
            name = f"adcview{dpi}" if size == DESKTOP_SIZE else f"adcview{dpi}-{size[0]}x{size[1]}"
            self.set_dpi(dpi)
            self.wine("reg", "add", DESKTOPS_KEY, "/v", name, "/d", f"{size[0]}x{size[1]}", "/f")
            explorer = subprocess.Popen(
                ["wine", "explorer", f"/desktop={name},{size[0]}x{size[1]}"],
                env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.desktops[dpi, size] = (name, explorer)
            deadline = time.monotonic() + 60
            while self.probe_run(name, "gone", "no such window", check=False).returncode != 0:
                if time.monotonic() > deadline:
                    raise AssertionError(f"the virtual desktop {name} did not start")
        return self.desktops[dpi, size][0]

    def probe_run(self, desktop, *arguments, check=True, timeout=60):
        return self.wine(self.probe, desktop, *arguments, check=check, timeout=timeout)

    def close(self):
        for _, explorer in self.desktops.values():
            explorer.terminate()
            try:
                explorer.wait(timeout=10)
            except subprocess.TimeoutExpired:
                explorer.kill()
                explorer.wait()
        if self.desktops:
            self.wine("reg", "delete", DPI_KEY, "/v", "LogPixels", "/f", check=False)
        for name, _ in self.desktops.values():
            self.wine("reg", "delete", DESKTOPS_KEY, "/v", name, "/f", check=False)
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class Program:
    """adcview.exe from folder, started on the virtual desktop at dpi (of desktop_size, or the
    usual size) through the probe, which ends with the program's status."""

    def __init__(self, session, folder, dpi, desktop_size=DESKTOP_SIZE, **environment):
        self.session = session
        self.desktop = session.desktop(dpi, desktop_size)
        session.set_dpi(dpi)  # read by the program as it starts
        self.shots = tempfile.mkdtemp(dir=session.folder)
        # To a file, not a pipe: the program inherits the probe's output and would hold a pipe
        # open after the probe has ended.
        self.report = os.path.join(self.shots, "run.txt")
        with open(self.report, "w") as report:
            self.process = subprocess.Popen(
                ["wine", session.probe, self.desktop, "run",
                 windows_path(os.path.join(folder, "adcview.exe"))],
                env=dict(session.env, **environment), stdout=report,
                stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not self.reported().endswith("\n"):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.end()
                raise AssertionError(f"adcview.exe did not start: {self.reported()}")
            time.sleep(0.1)
        self.pid = int(self.reported().split()[1])

    def reported(self):
        with open(self.report) as report:
            return report.read()

    def probe(self, *arguments, check=True):
        return self.session.probe_run(self.desktop, *arguments, check=check)

    def rects(self, title):
        return Rects(self.probe("rects", title).stdout)

    def grab(self, title, settled=False):
        """The window, frame and all, as the screen shows it; when settled, once two grabs a
        moment apart are the same (a window just shown may not be drawn yet)."""
        path = os.path.join(self.shots, "grab.ppm")
        self.probe("grab", title, windows_path(path))
        shot = Image.read_ppm(path)
        deadline = time.monotonic() + 20
        while settled:
            time.sleep(0.3)
            self.probe("grab", title, windows_path(path))
            last, shot = shot, Image.read_ppm(path)
            if (last.width, last.height, last.rgb) == (shot.width, shot.height, shot.rgb):
                break
            if time.monotonic() > deadline:
                raise AssertionError(f"\"{title}\" still changes after 20 s")
        return shot

    def screen(self):
        """The whole screen as it shows."""
        path = os.path.join(self.shots, "screen.ppm")
        self.probe("screen", windows_path(path))
        return Image.read_ppm(path)

    def icon(self, source, size):
        """source drawn size x size: (on black, on white)."""
        path = os.path.join(self.shots, "icon.ppm")
        self.probe("icon", source, str(size), windows_path(path))
        both = Image.read_ppm(path)
        return both.crop(0, 0, size, size), both.crop(size, 0, size, size)

    def sent(self, *arguments):
        """Gives input through the probe; the performance counter just before it."""
        report = self.probe(*arguments).stdout
        return int(report.split("sent ", 1)[1].split()[0])

    def wait(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.end()
            raise AssertionError("adcview.exe did not end")

    def end(self):
        """Ends the program if a failed test left it running."""
        if self.process.poll() is None:
            if getattr(self, "pid", None):
                self.session.wine("taskkill", "/f", "/pid", str(self.pid), check=False)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
