#!/usr/bin/env python3
"""adcview-view.exe under Wine: started with a recording, it opens its window showing it (the
caption names the file once it is loaded), its window can be grabbed (--picture keeps the
picture), it loads no korvex.dll, and it ends with status 0 when its window is closed.

Usage: test_view_wine.py --program ADCVIEW-VIEW.EXE --window-tool WINDOW_TOOL [--picture PNG]
Needs DISPLAY (an X server Wine draws on), WINEPREFIX and wine in PATH (scripts/wine-session)."""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from recording_files import write_recording  # noqa: E402

ARGS = None
LOADED = re.compile(r'Loaded L"([^"]+)" at [0-9A-Fa-f]+: native')


def window_tool(*arguments):
    result = subprocess.run([ARGS.window_tool, *arguments], capture_output=True, text=True,
                            timeout=90)
    return result.returncode == 0, result.stdout.strip()


class ViewerUnderWineTest(unittest.TestCase):
    def test_opens_a_recording(self):
        with tempfile.TemporaryDirectory(prefix="adcview-view-wine-") as folder:
            path = os.path.join(folder, "bench run.csv")
            write_recording(path, [((i * 300) % 65536, 20000 + (i % 50) * 100)
                                   for i in range(3000)])
            windows_path = subprocess.run(["winepath", "-w", path], capture_output=True,
                                          text=True, check=True).stdout.strip()
            env = dict(os.environ, WINEDEBUG="+loaddll")
            program = subprocess.Popen(["wine", ARGS.program, windows_path], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       text=True, errors="replace")
            try:
                found, window = window_tool("wait", "Recording Viewer \u2014 bench run.csv")
                self.assertTrue(found and window, "no viewer window showing the file")
                picture = ARGS.picture or os.path.join(folder, "viewer.png")
                grabbed, _ = window_tool("grab", window, picture)
                self.assertTrue(grabbed)
                closed, _ = window_tool("close", window)
                self.assertTrue(closed)
                _, errors = program.communicate(timeout=60)
            finally:
                if program.poll() is None:
                    program.kill()
                    program.wait()
            self.assertEqual(program.returncode, 0)
            loaded = {os.path.basename(p.replace("\\\\", "\\").replace("\\", "/")).lower()
                      for p in LOADED.findall(errors)}
            self.assertIn("qt6widgets.dll", loaded)
            self.assertNotIn("korvex.dll", loaded)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--window-tool", required=True)
    parser.add_argument("--picture", default="")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
