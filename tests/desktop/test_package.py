#!/usr/bin/python3
"""The program as it installs: `cmake --install` into a scratch prefix, and the .deb that CPack
makes, unpacked into a scratch root with dpkg -x. Both must start from where they were put, with
the device library they carry, and the .deb must declare (depend on or recommend) every package the
running program loads a library or font from.

Runs under the X server and D-Bus session it is started in (see CMakeLists.txt).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

from packaged_deb import PackagedDebTest

BUILD_DIR = None
WINDOW_TOOL = None

EXPECTED_FILES = [
    "bin/adcview",
    "bin/adcview-log",
    "bin/adcview-view",
    "share/doc/adcview/examples/adcview-log.service",
    "share/doc/adcview/examples/adcview-log@.service",
    "share/doc/adcview/examples/adcview-log.env",
    "share/doc/adcview/examples/adcview-scrape.yml",
    "lib/adcview/adcview-log-metrics.so",
    "share/doc/adcview/examples/adcview-rules.yml",
    "share/applications/adcview.desktop",
    "share/applications/adcview-view.desktop",
    "share/icons/hicolor/32x32/apps/adcview.png",
    "share/icons/hicolor/64x64/apps/adcview.png",
    "share/icons/hicolor/128x128/apps/adcview.png",
    "share/icons/hicolor/256x256/apps/adcview.png",
    "share/icons/hicolor/scalable/apps/adcview.svg",
    "share/metainfo/org.adcview.adcview.metainfo.xml",
    "share/doc/adcview/copyright",
]
PRIVATE_LIBRARY = "lib/adcview/libkorvex.so"


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


def runpath(binary):
    dynamic = run("readelf", "-d", binary)
    found = re.findall(r"\((RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\]", dynamic)
    return found


def mapped_files(pid):
    files = set()
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            fields = line.split(maxsplit=5)
            if len(fields) == 6 and fields[5].startswith("/"):
                files.add(fields[5].strip())
    return files


def start_and_close(binary, test):
    """Starts an installed binary with the simulator's default device, waits for its main window,
    closes it as a window manager would; returns the files it had mapped meanwhile."""
    environment = dict(os.environ)
    for name in ("KORVEX_SIM", "LD_LIBRARY_PATH", "QT_QPA_PLATFORM"):
        environment.pop(name, None)
    process = subprocess.Popen([binary], env=environment, stderr=subprocess.PIPE, text=True)
    try:
        window = subprocess.run([WINDOW_TOOL, "wait", "MainForm"], capture_output=True,
                                text=True).stdout.strip()
        test.assertTrue(window, "no main window from " + binary)
        time.sleep(0.3)  # fonts are opened as the window paints
        files = mapped_files(process.pid)
        run(WINDOW_TOOL, "close", window)
        _, errors = process.communicate(timeout=20)
        test.assertEqual(process.returncode, 0, errors)
        return files
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def installed_packages():
    """name -> (version, [dependency alternatives]) and provided name -> providers."""
    listing = run("dpkg-query", "-W",
                  "-f=${db:Status-Abbrev}\t${Package}\t${Version}\t${Pre-Depends}, ${Depends}"
                  "\t${Provides}\n")
    packages, providers = {}, {}
    for line in listing.splitlines():
        status, name, version, depends, provides = line.split("\t")
        if not status.startswith("ii"):
            continue
        packages[name] = (version, parse_depends(depends))
        for provided in parse_depends(provides):
            for alternative, _ in provided:
                providers.setdefault(alternative, set()).add(name)
    return packages, providers


def provided_version(provider, name):
    """The version that the installed package provider gives the name it provides, or None."""
    provides = run("dpkg-query", "-W", "-f=${Provides}", provider)
    for group in parse_depends(provides):
        for alternative, relation in group:
            if alternative == name and relation and relation.split()[0] == "=":
                return relation.split()[1]
    return None


def parse_depends(field):
    """'a (>= 1) | b, c' -> [[('a', '>= 1'), ('b', None)], [('c', None)]]"""
    groups = []
    for group in field.split(","):
        alternatives = []
        for alternative in group.split("|"):
            match = re.match(r"\s*([a-z0-9][a-z0-9+.-]*)(?::\w+)?\s*(?:\(([^)]*)\))?",
                             alternative)
            if match:
                alternatives.append((match.group(1), match.group(2)))
        if alternatives:
            groups.append(alternatives)
    return groups


def dependency_closure(depends, packages, providers):
    """What apt brings in for depends on a clean system: of each group of alternatives, the first
    one (here: the first one installed on this machine)."""

    def chosen(group):
        for name, _ in group:
            real = ({name} if name in packages else set()) | providers.get(name, set())
            if real:
                return real
        return set()

    closure, pending = set(), [name for group in depends for name in chosen(group)]
    while pending:
        name = pending.pop()
        if name not in closure:
            closure.add(name)
            pending.extend(n for group in packages[name][1] for n in chosen(group))
    return closure


def owners(paths):
    """path -> owning package, for the paths dpkg knows (also under merged /usr)."""
    asked = {}
    for path in paths:
        asked[path] = path
        if path.startswith("/usr/lib/"):
            asked[path[len("/usr"):]] = path
        elif path.startswith("/lib"):
            asked["/usr" + path] = path
    search = subprocess.run(["dpkg", "-S", *asked], capture_output=True, text=True)
    found = {}
    for line in search.stdout.splitlines():
        package, _, path = line.partition(": ")
        if path in asked:
            found[asked[path]] = package.split(",")[0].split(":")[0].strip()
    return found


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="adcview-install-")
        cls.prefix = os.path.join(cls.scratch.name, "prefix")
        run("cmake", "--install", BUILD_DIR, "--prefix", cls.prefix)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_files_land_in_their_places(self):
        for path in EXPECTED_FILES + [PRIVATE_LIBRARY]:
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, path)), path)
        self.assertTrue(os.access(os.path.join(self.prefix, "bin/adcview"), os.X_OK))

    def test_program_finds_its_library_beside_itself(self):
        self.assertEqual(runpath(os.path.join(self.prefix, "bin/adcview")),
                         [("RUNPATH", "$ORIGIN/../lib/adcview")])
        files = start_and_close(os.path.join(self.prefix, "bin/adcview"), self)
        korvex = {f for f in files if os.path.basename(f) == "libkorvex.so"}
        self.assertEqual(korvex, {os.path.join(self.prefix, PRIVATE_LIBRARY)})

    def test_desktop_entry_and_metainfo_validate(self):
        for entry in ("adcview.desktop", "adcview-view.desktop"):
            run("desktop-file-validate", os.path.join(self.prefix, "share/applications", entry))
        run("appstreamcli", "validate-tree", "--no-net", "--pedantic", self.prefix)


class DebianPackageTest(PackagedDebTest):

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "adcview")
        self.assertEqual(self.field("Architecture"), run("dpkg", "--print-architecture").strip())
        self.assertTrue(self.field("Maintainer"))
        depends = {name for group in parse_depends(self.field("Depends")) for name, _ in group}
        # dpkg-shlibdeps ran: the Qt libraries the binary links are there.
        self.assertLessEqual({"libqt6widgets6", "libqt6gui6", "libqt6core6"},
                             depends)

    def test_contents_under_usr(self):
        listing = run("dpkg-deb", "-c", self.deb)
        paths = {line.split()[-1].lstrip(".") for line in listing.splitlines()}
        for path in EXPECTED_FILES + [PRIVATE_LIBRARY]:
            self.assertIn("/usr/" + path, paths)
        self.assertFalse([p for p in paths if not p.startswith("/usr/") and p != "/"], paths)

    def test_dependencies_are_installable_here(self):
        packages, providers = installed_packages()
        for group in parse_depends(self.field("Depends")):
            satisfied = False
            for name, relation in group:
                for real in ({name} if name in packages else set()) | providers.get(name, set()):
                    if relation is None:
                        satisfied = True
                        continue
                    # A provided name has the version its provider gives it (an ABI's, say,
                    # "qt6-websockets-abi (= 6.4.2)"), and none if it gives none.
                    have = packages[real][0] if real == name else provided_version(real, name)
                    if have is None:
                        continue
                    operator, version = relation.split()
                    check = subprocess.run(["dpkg", "--compare-versions", have,
                                            {">=": "ge", "<=": "le", "=": "eq", ">>": "gt",
                                             "<<": "lt"}[operator], version])
                    satisfied = satisfied or check.returncode == 0
            self.assertTrue(satisfied, group)

    def test_unpacked_program_runs_on_declared_packages_only(self):
        binary = os.path.join(self.root, "usr/bin/adcview")
        self.assertEqual(runpath(binary), [("RUNPATH", "$ORIGIN/../lib/adcview")])
        files = start_and_close(binary, self)

        ours = {f for f in files if f.startswith(self.root)}
        self.assertIn(os.path.join(self.root, "usr", PRIVATE_LIBRARY), ours)
        loaded = {f for f in files - ours
                  if re.search(r"\.so(\.|$)", f) or f.startswith("/usr/share/fonts/")}
        found = owners(loaded)
        self.assertEqual(sorted(loaded - set(found)), [], "files of no package")
        packages, providers = installed_packages()
        # apt installs what a package recommends, unless told otherwise.
        declared = parse_depends(self.field("Depends")) + parse_depends(self.field("Recommends"))
        closure = dependency_closure(declared, packages, providers)
        undeclared = {path: package for path, package in found.items() if package not in closure}
        self.assertEqual(undeclared, {}, "loaded from packages the .deb does not declare")
        self.assertIn("fonts-liberation2", set(found.values()), "the designed font is not used")


def main():
    global BUILD_DIR, WINDOW_TOOL
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--window-tool", required=True)
    arguments, rest = parser.parse_known_args()
    BUILD_DIR, WINDOW_TOOL = arguments.build_dir, arguments.window_tool
    PackagedDebTest.BUILD_DIR = BUILD_DIR
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
