#!/usr/bin/env python3
"""The main window of adcview.exe polling the simulated device, with the Windows frame and title
bar Wine's virtual desktop draws, as a PNG.

Usage: screenshot_virtual_desktop.py --stage FOLDER --probe WINDOW_PROBE.exe --out PNG [--dpi N]
Needs wine, Xvfb and a Wine prefix (WINEPREFIX) with its server running (scripts/wine-session)."""
import argparse
import time

from virtual_desktop import Program, Session

TITLE = "MainForm"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stage", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--dpi", type=int, default=96)
    args = parser.parse_args()
    session = Session(args.probe)
    try:
        program = Program(session, args.stage, args.dpi,
                          KORVEX_SIM="slot0=0x8070:Simulated ADC")
        try:
            program.rects(TITLE)
            program.sent("keys", TITLE, "return")  # Go
            time.sleep(1.5)
            program.grab(TITLE).write_png(args.out)
            program.sent("keys", TITLE, "escape")  # Stop
            program.sent("keys", TITLE, "alt+f4")
            if program.wait() != 0:
                raise SystemExit("adcview.exe did not end with status 0")
        finally:
            program.end()
    finally:
        session.close()


if __name__ == "__main__":
    main()
