#!/usr/bin/env python3
"""adcview.exe as a Windows user sees it, in Wine's virtual desktop, where Wine draws the Windows
frame and title bar itself with Windows' frame metrics, at each DPI asked for:
- the client areas exactly the designed size times the scale, the whole frame centred on the
  screen; the main window's text drawn at the larger size, its bars and rows scaled alike, the
  channel text whole;
- the close box, the system menu's Close and Alt+F4 end the program with status 0 and no
  further device call, also while polling; the dialog's close box is its cancel path;
- the title bar shows the program's icon;
- the failed scan's box: its caption, the warning icon, its text and OK;
- the trend window, opened beside the centred main window on a small screen (1024 x 768 at
  100 %, as many device-independent pixels at each DPI), whole on the screen's work area, frame
  and all.

Usage: test_virtual_desktop.py --stage FOLDER --probe WINDOW_PROBE.exe --call-log DLL
                               [--dpi 96,144,192]
(FOLDER: the program's folder with the simulated korvex.dll; DLL: a korvex.dll that logs its
calls as they are made.) Needs wine, Xvfb and a Wine prefix (WINEPREFIX) with its server running,
as scripts/wine-session gives."""
import argparse
import os
import shutil
import sys
import tempfile
import time
import unittest

from virtual_desktop import Program, Session, bounding_box, windows_path

ARGS = None
SESSION = None
MAIN_TITLE = "MainForm"
DIALOG_TITLE = "USB Device Selection"
BOX_TITLE = "ADC_GetScan Error"
TREND_TITLE = "Trend"
MAIN_CLIENT = (684, 117)
DIALOG_CLIENT = (376, 169)
# The main window's rows as designed at 96 DPI: the labels' panel and the bars' panel, two rows
# of 17 from y 3.
LABELS_X = (131, 380)
BARS_X = (381, 683)
ROWS_Y = (3, 37)


def scaled(value, dpi):
    """value at dpi, rounded half up as Qt rounds a size to the screen's pixels."""
    return (value * dpi + 48) // 96


def is_dark(pixel):
    red, green, blue = pixel
    return (red * 299 + green * 587 + blue * 114) // 1000 < 100


def is_lime(pixel):
    return pixel == (0, 255, 0)


def centre_offset(rects):
    """How far the frame's centre lies from the screen's, (x, y) in pixels."""
    frame, screen = rects.frame, rects.screen
    return ((frame[0] + frame[2]) - (screen[0] + screen[2])) / 2, \
        ((frame[1] + frame[3]) - (screen[1] + screen[3])) / 2


def inside(rect, area):
    """Whether rect (left, top, right, bottom) lies wholly inside area."""
    return (rect[0] >= area[0] and rect[1] >= area[1] and rect[2] <= area[2] and
            rect[3] <= area[3])


def settled_rects(program, title):
    """The window's rects once two readings a moment apart agree (a window may be moved once it
    is shown)."""
    rects = program.rects(title)
    for _ in range(20):
        time.sleep(0.3)
        last, rects = rects, program.rects(title)
        if (last.frame, last.client) == (rects.frame, rects.client):
            return rects
    raise AssertionError(f"\"{title}\" still moves: {rects}")


def client_image(program, title, settled=False):
    rects = program.rects(title)
    shot = program.grab(title, settled)
    left = rects.client[0] - rects.frame[0]
    top = rects.client[1] - rects.frame[1]
    width, height = rects.client_size
    return shot.crop(left, top, width, height), shot, rects


def icon_mismatch(shot, area, icon):
    """The least mean difference per opaque pixel and channel between icon (drawn on black, on
    white) and shot at any place of its top-left corner within area (left, top, right, bottom)."""
    on_black, on_white = icon
    size = on_black.width
    opaque = [(x, y) for y in range(size) for x in range(size)
              if on_black.pixel(x, y) == on_white.pixel(x, y)]
    if not opaque:
        return 255
    best = 255 * 3 * len(opaque)
    for top in range(area[1], min(area[3], shot.height - size) + 1):
        for left in range(area[0], min(area[2], shot.width - size) + 1):
            total = 0
            for x, y in opaque:
                wanted = on_black.pixel(x, y)
                seen = shot.pixel(left + x, top + y)
                total += abs(wanted[0] - seen[0]) + abs(wanted[1] - seen[1]) + \
                    abs(wanted[2] - seen[2])
                if total >= best:
                    break
            best = min(best, total)
    return best / (3 * len(opaque))


class Log:
    """The calls the logging korvex.dll wrote: (performance counter, function)."""

    def __init__(self, path):
        self.path = path

    def calls(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path) as log:
            return [(int(counter), function)
                    for counter, function, _ in (line.split() for line in log if line.strip())]

    def after(self, counter):
        return [function for when, function in self.calls() if when > counter]


class VirtualDesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="adcview-folders-")
        # The program's folder twice: with the simulator, and with the logging library.
        cls.simulated = os.path.join(cls.folder, "simulated")
        cls.logged = os.path.join(cls.folder, "logged")
        shutil.copytree(ARGS.stage, cls.simulated)
        shutil.copytree(ARGS.stage, cls.logged)
        shutil.copyfile(ARGS.call_log, os.path.join(cls.logged, "korvex.dll"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def start(self, dpi, folder=None, **environment):
        program = Program(SESSION, folder or self.logged, dpi, **environment)
        self.addCleanup(program.end)
        return program

    def logged_start(self, dpi, **environment):
        log = Log(os.path.join(tempfile.mkdtemp(dir=self.folder), "calls.log"))
        return self.start(dpi, KORVEX_CALL_LOG=log.path, **environment), log

    def test_client_areas_exact_and_frames_centred(self):
        for dpi in ARGS.dpi:
            for title, client, environment in (
                    (MAIN_TITLE, MAIN_CLIENT, {}),
                    (DIALOG_TITLE, DIALOG_CLIENT, {"KORVEX_CALL_LOG_NO_AUTO": "1"})):
                with self.subTest(dpi=dpi, window=title):
                    program, _ = self.logged_start(dpi, **environment)
                    rects = program.rects(title)
                    print(f"{dpi} DPI, {title}: {rects}", file=sys.stderr)
                    self.assertEqual(rects.dpi, dpi)
                    self.assertNotEqual(rects.awareness, 0, "scaled by the system as a bitmap")
                    self.assertEqual(rects.client_size,
                                     (scaled(client[0], dpi), scaled(client[1], dpi)))
                    dx, dy = centre_offset(rects)
                    self.assertLessEqual(abs(dx), 1, rects)
                    self.assertLessEqual(abs(dy), 1, rects)
                    program.sent("close-box", title)
                    self.assertEqual(program.wait(), 0)

    def test_main_window_drawn_at_the_larger_size(self):
        """Text, bars and rows measured at 96 DPI and at each higher DPI: all scaled alike, the
        text drawn anew at its size (not 96 DPI's pixels enlarged) and never cut off."""
        measured = {}
        for dpi in sorted(set([96] + ARGS.dpi)):
            program, _ = self.logged_start(dpi)
            program.rects(MAIN_TITLE)
            program.sent("keys", MAIN_TITLE, "return")  # Go: channel 0 at half, 1 at full
            time.sleep(1.5)
            client, _, _ = client_image(program, MAIN_TITLE)
            labels = client.crop(scaled(LABELS_X[0], dpi), scaled(ROWS_Y[0], dpi),
                                 scaled(LABELS_X[1] - LABELS_X[0], dpi),
                                 scaled(ROWS_Y[1] - ROWS_Y[0], dpi))
            bars = client.crop(scaled(BARS_X[0], dpi), scaled(ROWS_Y[0], dpi),
                               scaled(BARS_X[1] - BARS_X[0], dpi),
                               scaled(ROWS_Y[1] - ROWS_Y[0], dpi))
            half = bars.crop(0, 0, bars.width, bars.height // 2)
            full = bars.crop(0, bars.height // 2, bars.width, bars.height - bars.height // 2)
            measured[dpi] = {
                "labels": labels,
                "ink": bounding_box(labels.points(is_dark)),
                "half": bounding_box(half.points(is_lime)),
                "full": bounding_box(full.points(is_lime)),
            }
            program.sent("keys", MAIN_TITLE, "escape")
            program.sent("keys", MAIN_TITLE, "alt+f4")
            self.assertEqual(program.wait(), 0)

        base = measured[96]
        for part in ("ink", "half", "full"):
            self.assertIsNotNone(base[part], f"no {part} at 96 DPI")
        # Channel text whole at 96 DPI: it ends before the labels' panel does.
        self.assertLess(base["ink"][2], base["labels"].width - 2)
        for dpi in ARGS.dpi:
            if dpi == 96:
                continue
            seen = measured[dpi]
            scale = dpi / 96
            with self.subTest(dpi=dpi):
                for part in ("ink", "half", "full"):
                    self.assertIsNotNone(seen[part], f"no {part} at {dpi} DPI")

                def size(box):
                    return box[2] - box[0] + 1, box[3] - box[1] + 1

                # The bars: as wide and as high as at 96 DPI times the scale, to a pixel or two.
                for part in ("half", "full"):
                    for seen_side, base_side in zip(size(seen[part]), size(base[part])):
                        self.assertAlmostEqual(seen_side, base_side * scale, delta=2, msg=part)
                # The text: its ink as high and as wide as at 96 DPI times the scale (glyphs
                # drawn at a size of their own round a little differently), and ending inside
                # the labels' panel: all of it is there.
                ink_width, ink_height = size(seen["ink"])
                self.assertAlmostEqual(ink_height, size(base["ink"])[1] * scale, delta=3)
                self.assertAlmostEqual(ink_width, size(base["ink"])[0] * scale,
                                       delta=4 * scale + 4)
                self.assertLess(seen["ink"][2], seen["labels"].width - 2)
                if dpi == 192:
                    # Not 96 DPI's pixels doubled: many 2 x 2 blocks of the text are not one
                    # colour, as drawing at 22 pixels gives and doubling never does.
                    labels = seen["labels"]
                    mixed = sum(
                        1 for y in range(0, labels.height - 1, 2)
                        for x in range(0, labels.width - 1, 2)
                        if len({labels.pixel(x, y), labels.pixel(x + 1, y),
                                labels.pixel(x, y + 1), labels.pixel(x + 1, y + 1)}) > 1)
                    self.assertGreater(mixed, 50)

    def test_closing_from_the_frame_ends_the_program(self):
        gestures = (("close box", ("close-box",)), ("system menu Close", ("keys", "alt+space,c")),
                    ("Alt+F4", ("keys", "alt+f4")))
        for dpi in ARGS.dpi:
            for polling in (False, True):
                for name, gesture in gestures:
                    with self.subTest(dpi=dpi, polling=polling, gesture=name):
                        program, log = self.logged_start(dpi)
                        program.rects(MAIN_TITLE)
                        if polling:
                            program.sent("keys", MAIN_TITLE, "return")
                            time.sleep(1)
                            scans = [call for _, call in log.calls() if call == "ADC_GetScan"]
                            self.assertGreaterEqual(len(scans), 3, "not polling")
                        sent = program.sent(gesture[0], MAIN_TITLE, *gesture[1:])
                        self.assertEqual(program.wait(), 0)
                        later = log.after(sent)
                        # While polling, a tick that fell due as the gesture was given may still
                        # run; nothing else reaches the device.
                        self.assertLessEqual(len(later), 1 if polling else 0, later)
                        self.assertTrue(all(call == "ADC_GetScan" for call in later), later)

    def test_dialog_close_box_cancels(self):
        for dpi in ARGS.dpi:
            with self.subTest(dpi=dpi):
                program, log = self.logged_start(dpi, KORVEX_CALL_LOG_NO_AUTO="1")
                program.rects(DIALOG_TITLE)
                sent = program.sent("close-box", DIALOG_TITLE)
                self.assertEqual(program.wait(), 0)
                self.assertEqual(log.after(sent), [])
                # The main window was never made: it sets the device's range as it is.
                self.assertNotIn("DACSetBoardRange", [call for _, call in log.calls()])

    def test_title_bar_shows_the_program_icon(self):
        exe = os.path.join(self.logged, "adcview.exe")
        for dpi in ARGS.dpi:
            with self.subTest(dpi=dpi):
                program, _ = self.logged_start(dpi)
                rects = program.rects(MAIN_TITLE)
                _, shot, _ = client_image(program, MAIN_TITLE)
                size = scaled(16, dpi)  # the small icon, as the title bar draws it
                caption = (0, 0, 3 * size, rects.client[1] - rects.frame[1] - size)
                ours = icon_mismatch(shot, caption, program.icon(windows_path(exe), size))
                default = icon_mismatch(shot, caption, program.icon("application", size))
                print(f"{dpi} DPI: title bar icon differs from the program's by {ours:.1f}, "
                      f"from Windows' default by {default:.1f}", file=sys.stderr)
                # Wine scales the program's 32-pixel icon down for the title bar, where the icon
                # file has pictures drawn at 16 and 24 pixels: close, not the same pixels.
                self.assertLess(ours, 50)
                self.assertLess(ours, default / 1.5)
                program.sent("keys", MAIN_TITLE, "alt+f4")
                self.assertEqual(program.wait(), 0)

    def test_scan_error_box(self):
        for dpi in ARGS.dpi:
            with self.subTest(dpi=dpi):
                program = self.start(dpi, self.simulated,
                                     KORVEX_SIM="slot0=0x8070:Bench ADC;error=0xFFFFFFFF@3")
                program.rects(MAIN_TITLE)
                program.sent("keys", MAIN_TITLE, "return")
                client, shot, rects = client_image(program, BOX_TITLE, settled=True)
                print(f"{dpi} DPI, the box: {rects}", file=sys.stderr)
                left_part = (0, 0, client.width // 3, client.height // 2)
                size = scaled(32, dpi)
                mismatch = {source: icon_mismatch(client, left_part, program.icon(source, size))
                            for source in ("warning", "stock-warning", "error", "application")}
                print(f"{dpi} DPI, the box's icon differs by {mismatch}", file=sys.stderr)
                # Qt's style draws the shell's warning icon (SHGetStockIconInfo), which under Wine
                # is not user32's IDI_WARNING; at 32 pixels Wine's is about as far from both.
                warning = min(mismatch["warning"], mismatch["stock-warning"])
                self.assertLess(warning, 40)
                self.assertLess(warning, mismatch["error"] / 2)
                # The text beside the icon, and the button below it.
                text = client.crop(client.width // 4, 0, client.width * 3 // 4, client.height // 2)
                self.assertGreater(len(text.points(is_dark)), 50)
                shot.write_png(os.path.join(self.folder, f"box-{dpi}.png"))
                program.sent("keys", BOX_TITLE, "return")  # OK
                self.assertEqual(program.probe("gone", BOX_TITLE).returncode, 0)
                program.sent("keys", MAIN_TITLE, "alt+f4")
                self.assertEqual(program.wait(), 0)

    def test_trend_window_whole_on_a_small_screen(self):
        for dpi in ARGS.dpi:
            with self.subTest(dpi=dpi):
                size = (scaled(1024, dpi), scaled(768, dpi))
                program = self.start(dpi, self.simulated, desktop_size=size)
                main = program.rects(MAIN_TITLE)
                program.sent("keys", MAIN_TITLE, "apps,return")  # Trend, the menu key's first item
                trend = settled_rects(program, TREND_TITLE)
                print(f"{dpi} DPI, {size[0]} x {size[1]}: main window {main}; trend window "
                      f"{trend}; work area {trend.work}", file=sys.stderr)
                program.screen().write_png(f"virtual-desktop-trend-{dpi}.png")
                self.assertEqual(trend.screen, (0, 0) + size)
                # Room for it below the main window, on neither side: the frame's bottom edge
                # on the work area's, to a pixel of rounding.
                self.assertTrue(inside(trend.frame, trend.work), trend)
                self.assertLessEqual(trend.work[3] - trend.frame[3], 1, trend)
                self.assertEqual(trend.frame[0], main.frame[0])
                program.sent("keys", MAIN_TITLE, "alt+f4")
                self.assertEqual(program.wait(), 0)


def main():
    global ARGS, SESSION
    parser = argparse.ArgumentParser()
    parser.add_argument("--stage", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--call-log", required=True)
    parser.add_argument("--dpi", default="96,192",
                        type=lambda text: [int(dpi) for dpi in text.split(",")])
    ARGS, rest = parser.parse_known_args()
    SESSION = Session(ARGS.probe)
    try:
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        SESSION.close()


if __name__ == "__main__":
    main()
