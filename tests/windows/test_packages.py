#!/usr/bin/env python3
"""The Windows packages under Wine, each in a fresh 64-bit prefix of its own:
- the zip, unpacked anywhere: adcview.exe starts from there and loads the korvex.dll beside it;
- the installer, silent: the installed program starts and loads the installed korvex.dll, the
  Start-menu shortcut and the uninstall entry exist; a silent uninstall leaves nothing of ours;
- installing over an older version replaces it, in the folder the older one was installed in;
- the program's folder holds exactly the DLLs the running program loads;
- the recording viewer starts from either with a recording, also with no korvex.dll there; the
  installer adds its Start-menu shortcut and offers it in "Open with" for .csv files, without
  making it their default, and the uninstaller takes both away again.

Usage: test_packages.py --zip ZIP --setup SETUP.exe --stage FOLDER --icon ICO --double DLL
                       --window-tool WINDOW_TOOL
(FOLDER: the staged program folder, from which the test makes an older version's installer;
DLL: another build of korvex.dll, put in the simulator's place)
Needs DISPLAY (an X server Wine can draw on) and wine in PATH."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ARGS = None
MAIN_TITLE = "MainForm"
DEFAULT_FOLDER = "C:\\Program Files\\adcview"
CHOSEN_FOLDER = "C:\\Elsewhere\\adcview"  # one the user gave the installer (/D=)
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\adcview"
MAKE_INSTALLER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                              "make-installer")
LOADED = re.compile(r'Loaded L"([^"]+)" at [0-9A-Fa-f]+: native')
VIEWER_SHORTCUT = ("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"
                   "adcview Recording Viewer.lnk")
CSV_OPEN_WITH = r"HKLM\Software\Classes\.csv\OpenWithProgids"
VIEWER_PROGID = r"HKLM\Software\Classes\adcview.Recording"
RECORDING = ("time,elapsed_s,ch0_counts,ch0_volts,ch1_counts,ch1_volts,error\n"
             "2026-12-16T09:00:00.000+01:00,0.000,32768,2.0480000,100,0.0062500,\n"
             "2026-12-16T09:00:00.200+01:00,0.200,32769,2.0480625,101,0.0063125,\n")


class Prefix:
    """A fresh Wine prefix in a temporary folder; its server is ended and the folder removed."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="adcview-wine-")
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.folder, "prefix"),
                        WINEARCH="win64", WINEDLLOVERRIDES="mscoree,mshtml=", WINEDEBUG="-all")
        self.run(["wineboot", "--init"], timeout=180)
        self.run(["wineserver", "--wait"], timeout=60)

    def run(self, command, timeout=120, check=True):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                errors="replace", timeout=timeout)
        if check and result.returncode != 0:
            raise AssertionError(f"{command} exited {result.returncode}: {result.stderr[-2000:]}")
        return result

    def unix(self, windows_path):
        """C:\\x\\y to the file in this prefix."""
        drive, rest = windows_path.split(":", 1)
        assert drive.upper() == "C", windows_path
        return os.path.join(self.env["WINEPREFIX"], "drive_c", *rest.strip("\\").split("\\"))

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        shutil.rmtree(self.folder, ignore_errors=True)


def window_tool(*arguments):
    """(succeeded, what it printed)"""
    result = subprocess.run([ARGS.window_tool, *arguments], capture_output=True, text=True,
                            timeout=60)
    return result.returncode == 0, result.stdout.strip()


def run_program(prefix, exe, title=MAIN_TITLE, arguments=()):
    """Starts exe with the arguments, waits for its window with this title, closes it; returns
    (exit code, loaded DLLs)."""
    env = dict(prefix.env, WINEDEBUG="+loaddll")
    program = subprocess.Popen(["wine", exe, *arguments], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, errors="replace")
    try:
        window = ""
        for _ in range(6):  # a fresh prefix starts its first program slowly
            _, window = window_tool("wait", title)
            if window or program.poll() is not None:
                break
        assert window, f"{exe}: no window '{title}'"
        closed, _ = window_tool("close", window)
        assert closed, f"{exe}: its window {window} could not be closed"
        _, errors = program.communicate(timeout=60)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    loaded = {path.replace("\\\\", "\\").lower() for path in LOADED.findall(errors)}
    return program.returncode, {path for path in loaded if path.endswith(".dll")}


def dlls_in(folder):
    found = set()
    for root, _, files in os.walk(folder):
        found |= {os.path.join(root, name) for name in files if name.lower().endswith(".dll")}
    return found


class PackagesTest(unittest.TestCase):
    def setUp(self):
        self.prefix = Prefix()

    def tearDown(self):
        if self.prefix is not None:
            self.prefix.close()

    def assertRunsFrom(self, windows_folder):
        """The program in windows_folder starts, loads its own korvex.dll and exactly the DLLs
        the folder holds, and ends with status 0 when its window is closed."""
        status, loaded = run_program(self.prefix, windows_folder + "\\adcview.exe")
        self.assertEqual(status, 0)
        folder = windows_folder.lower() + "\\"
        self.assertIn(folder + "korvex.dll", loaded)
        ours = {path[len(folder):] for path in loaded if path.startswith(folder)}
        unix_folder = self.prefix.unix(windows_folder)
        shipped = {os.path.relpath(path, unix_folder).replace("/", "\\").lower()
                   for path in dlls_in(unix_folder)}
        self.assertEqual(shipped - ours, set(), "shipped but never loaded")
        self.assertEqual(ours - shipped, set(), "loaded from the folder but not shipped")
        foreign = {path for path in loaded if not path.startswith(folder)
                   and not path.startswith("c:\\windows\\")}
        self.assertEqual(foreign, set(), "native DLLs loaded from elsewhere")

    def assertViewerShowsARecording(self, windows_folder):
        """The folder's adcview-view.exe opens a recording, loading no korvex.dll."""
        with open(self.prefix.unix("C:\\run.csv"), "w", newline="") as recording:
            recording.write(RECORDING)
        status, loaded = run_program(self.prefix, windows_folder + "\\adcview-view.exe",
                                     "Recording Viewer \u2014 run.csv", ["C:\\run.csv"])
        self.assertEqual(status, 0)
        self.assertFalse({path for path in loaded if path.endswith("\\korvex.dll")})

    def registry_value(self, key, name=None):
        """The value's data (the key's default value without a name), or None where the key or
        value is missing."""
        which = ["/v", name] if name else ["/ve"]
        query = self.prefix.run(["wine", "reg", "query", key, *which], check=False)
        if query.returncode != 0:
            return None
        for line in query.stdout.splitlines():
            parts = line.split(None, 2)
            if (len(parts) >= 2 and parts[0] == (name or "(Default)")
                    and parts[1].startswith("REG_")):
                return parts[2].strip() if len(parts) > 2 else ""
        return None

    def test_zip_runs_where_unpacked(self):
        target = self.prefix.unix("C:\\Tools")
        with zipfile.ZipFile(ARGS.zip) as archive:
            archive.extractall(target)
            names = archive.namelist()
        self.assertIn("adcview/adcview.exe", names)
        self.assertIn("adcview/LICENSE.txt", names)
        self.assertIn("adcview/adcview-view.exe", names)
        self.assertRunsFrom("C:\\Tools\\adcview")

        # Another build of korvex.dll put in its place (here the test double, which offers no
        # device, so the selection dialog opens): the program binds that one.
        shutil.copyfile(ARGS.double, os.path.join(target, "adcview", "korvex.dll"))
        status, loaded = run_program(self.prefix, "C:\\Tools\\adcview\\adcview.exe",
                                     "USB Device Selection")
        self.assertEqual(status, 0)
        self.assertIn("c:\\tools\\adcview\\korvex.dll", loaded)

        # No korvex.dll at all: Windows' loader refuses to start the program (Wine says so on
        # stderr and ends it with status 53; Windows shows its own message box).
        os.remove(os.path.join(target, "adcview", "korvex.dll"))
        env = dict(self.prefix.env, WINEDEBUG="err+module")
        result = subprocess.run(["wine", "C:\\Tools\\adcview\\adcview.exe"], env=env,
                                capture_output=True, text=True, errors="replace", timeout=60)
        self.assertNotEqual(result.returncode, 0)
        self.assertRegex(result.stderr, r"Library korvex\.dll \(which is needed by .*adcview\.exe.*\) not found")
        # The viewer needs no device library.
        self.assertViewerShowsARecording("C:\\Tools\\adcview")

    def installed(self):
        query = self.prefix.run(["wine", "reg", "query", UNINSTALL_KEY], check=False)
        if query.returncode != 0:
            return None
        values = {}
        for line in query.stdout.splitlines():
            parts = line.split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2].strip() if len(parts) > 2 else ""
        return values

    def test_silent_install_and_uninstall(self):
        self.prefix.run(["wine", ARGS.setup, "/S"], timeout=300)
        folder = "C:\\Program Files\\adcview"
        shortcut = self.prefix.unix(
            "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\adcview.lnk")
        self.assertTrue(os.path.isfile(self.prefix.unix(folder + "\\adcview.exe")))
        self.assertTrue(os.path.isfile(shortcut))
        entry = self.installed()
        self.assertIsNotNone(entry, "no uninstall entry")
        version = re.search(r"adcview-(.+)-setup\.exe$", ARGS.setup).group(1)
        self.assertEqual(entry.get("DisplayName"), "adcview")
        self.assertEqual(entry.get("DisplayVersion"), version)
        self.assertEqual(entry.get("Publisher"), "The adcview developers")
        self.assertEqual(entry.get("DisplayIcon"), folder + "\\adcview.exe,0")
        self.assertGreater(int(entry.get("EstimatedSize", "0x0"), 16), 1000)  # KiB
        self.assertRunsFrom(folder)
        self.assertTrue(os.path.isfile(self.prefix.unix(VIEWER_SHORTCUT)))
        self.assertViewerShowsARecording(folder)
        # Offered for .csv files, not made their default.
        self.assertEqual(self.registry_value(CSV_OPEN_WITH, "adcview.Recording"), "")
        self.assertNotEqual(self.registry_value(r"HKLM\Software\Classes\.csv"),
                            "adcview.Recording")
        self.assertIn("adcview-view.exe", self.registry_value(
            VIEWER_PROGID + r"\shell\open\command") or "")

        # The uninstaller runs from a copy of itself and returns at once: wait for the folder.
        self.prefix.run(["wine", self.prefix.unix(folder + "\\uninstall.exe"), "/S"])
        deadline = time.monotonic() + 60
        while os.path.exists(self.prefix.unix(folder)) and time.monotonic() < deadline:
            time.sleep(0.5)
        self.prefix.run(["wineserver", "--wait"], timeout=60)
        self.assertFalse(os.path.exists(self.prefix.unix(folder)), "the program folder is left")
        self.assertFalse(os.path.exists(shortcut), "the shortcut is left")
        self.assertFalse(os.path.exists(self.prefix.unix(VIEWER_SHORTCUT)),
                         "the viewer's shortcut is left")
        self.assertIsNone(self.registry_value(CSV_OPEN_WITH, "adcview.Recording"),
                          "the Open with entry is left")
        self.assertIsNone(self.registry_value(VIEWER_PROGID), "the ProgID is left")
        self.assertIsNone(self.installed(), "the uninstall entry is left")

    def test_install_over_an_older_version(self):
        # An older version that shipped a DLL the new one no longer does, installed where the
        # installer puts it by default and where the user chose (/D=); the new version, installed
        # silently with no folder given, takes its place there.
        work = tempfile.mkdtemp(prefix="adcview-old-")
        try:
            old_stage = os.path.join(work, "adcview")
            shutil.copytree(ARGS.stage, old_stage)
            with open(os.path.join(old_stage, "retired.dll"), "wb") as retired:
                retired.write(b"MZ")
            old_setup = os.path.join(work, "adcview-0.0.1-setup.exe")
            subprocess.run([MAKE_INSTALLER, old_stage, "0.0.1", ARGS.icon, old_setup],
                           check=True, timeout=300)
            for folder, options in ((DEFAULT_FOLDER, []),
                                    (CHOSEN_FOLDER, ["/D=" + CHOSEN_FOLDER])):
                with self.subTest(folder=folder):
                    self.prefix = self.prefix or Prefix()  # a fresh one for each case
                    try:
                        self.assertUpgradesIn(folder, old_setup, options)
                    finally:
                        self.prefix.close()
                        self.prefix = None
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def assertUpgradesIn(self, windows_folder, old_setup, options):
        self.prefix.run(["wine", old_setup, "/S", *options], timeout=300)
        folder = self.prefix.unix(windows_folder)
        self.assertEqual(self.installed().get("DisplayVersion"), "0.0.1")
        self.assertTrue(os.path.isfile(os.path.join(folder, "retired.dll")))

        self.prefix.run(["wine", ARGS.setup, "/S"], timeout=300)
        self.prefix.run(["wineserver", "--wait"], timeout=60)
        version = re.search(r"adcview-(.+)-setup\.exe$", ARGS.setup).group(1)
        entry = self.installed()
        self.assertEqual(entry.get("DisplayVersion"), version)
        self.assertEqual(entry.get("InstallLocation"), windows_folder)
        self.assertFalse(os.path.exists(os.path.join(folder, "retired.dll")),
                         "the older version's files were not removed")
        self.assertRunsFrom(windows_folder)
        for other in {DEFAULT_FOLDER, CHOSEN_FOLDER} - {windows_folder}:
            self.assertFalse(os.path.exists(self.prefix.unix(other)), f"{other} was made")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zip", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--stage", required=True)
    parser.add_argument("--double", required=True)
    parser.add_argument("--icon", required=True)
    parser.add_argument("--window-tool", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])
