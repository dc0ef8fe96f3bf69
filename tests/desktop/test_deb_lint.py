#!/usr/bin/python3
"""The .deb as Debian sees it: lintian finds nothing in it but the placeholder maintainer address,
hardening-check finds every protection in the packaged program and library, the manual page reads
without a warning from man, and the changelog, copyright file and maintainer say what they should.

Run on a build that is packaged (not the sanitizer build); see CMakeLists.txt.
"""

import argparse
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from packaged_deb import PackagedDebTest

BUILD_DIR = None
BUILD_TYPE = None
SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# The default of the ADCVIEW_MAINTAINER cache variable: a placeholder whose address lintian calls
# bogus, and rightly so. Whoever publishes sets theirs, and then nothing is left.
PLACEHOLDER_MAINTAINER = "adcview developers <adcview@localhost>"
PACKAGED_BINARIES = ["usr/bin/adcview", "usr/bin/adcview-log", "usr/bin/adcview-view",
                     "usr/lib/adcview/libkorvex.so"]


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


# Flags of Debian's hardening=+all, control-flow protection and stack-clash probes; -fcf-protection
# and -fstack-clash-protection are added where the compiler takes them, as on these machines.
HARDENING_COMPILE_FLAGS = ["-fstack-protector-strong", "-Wformat", "-Werror=format-security",
                           "-D_FORTIFY_SOURCE=2", "-fcf-protection", "-fstack-clash-protection"]
# Calls that stay unchecked when the size of their destination is not known where they are made
# (Qt's containers move and clear their own heap memory with them); lintian ignores them too.
UNCHECKABLE_CALLS = {"memcpy", "memmove", "memset"}


# The only calls that glibc can check (the logger reading and polling its wake-up pipe, both
# programs asking whether a pipe they write to has lost its reader) pass a buffer whose size the
# compiler sees, so they are checked when compiled and stay plain calls; the package says so to
# lintian (packaging/lintian-overrides).
PROVEN_CALLS = {"usr/bin/adcview-log": {"read", "poll"}, "usr/bin/adcview": {"poll"}}


def nothing_to_show(feature, verdict, unprotected, binary=""):
    """Whether hardening-check's verdict says the binary has nothing in which the feature shows,
    not that the feature is missing."""
    if feature == "Fortify Source functions":
        return (verdict == "unknown, no protectable libc functions used"
                or (verdict == "no, only unprotected functions found!"
                    and unprotected <= UNCHECKABLE_CALLS | PROVEN_CALLS.get(binary, set())))
    if feature == "Stack clash protection":
        # Probes exist only in functions whose frames are larger than a page.
        return verdict == "unknown, no -fstack-clash-protection instructions found"
    if feature == "Control flow integrity":
        # The linker marks a binary as protected (IBT, SHSTK) only if every object in it is
        # marked, and Debian 12's C library start files (crti.o, crtn.o) are not: no binary
        # linked here can be. Where they are, this asks for the mark.
        return verdict == "no, not found!" and not start_files_are_marked()
    return False


def start_files_are_marked():
    for start_file in ("crti.o", "crtn.o"):
        path = run("g++", f"-print-file-name={start_file}").strip()
        if "x86 feature: IBT, SHSTK" not in run("readelf", "-n", path):
            return False
    return True


def cache_value(name):
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as cache:
        for line in cache:
            match = re.match(re.escape(name) + r":[A-Z]+=(.*)$", line.rstrip("\n"))
            if match:
                return match.group(1)
    raise KeyError(name)


class DebianPackageLintTest(PackagedDebTest):

    def test_lintian_finds_nothing_but_the_placeholder_address(self):
        # Errors, warnings and the informational tags (unneeded sections, missing hardening and
        # the like): the default report, every occurrence shown.
        report = subprocess.run(["lintian", "--fail-on", "none", "--tag-display-limit", "0",
                                 "--display-info", self.deb],
                                capture_output=True, text=True)
        self.assertEqual(report.returncode, 0, report.stderr)
        findings = [line for line in report.stdout.splitlines() if re.match(r"[EWI]: ", line)]
        tolerated = []
        if self.field("Maintainer") == PLACEHOLDER_MAINTAINER:
            tolerated = [f for f in findings
                         if re.match(r"E: adcview: bogus-mail-host Maintainer adcview@localhost$", f)]
        self.assertEqual([f for f in findings if f not in tolerated], [],
                         "lintian:\n" + report.stdout)

    def test_packaged_binaries_have_every_hardening_feature(self):
        if BUILD_TYPE not in ("Release", "RelWithDebInfo", "MinSizeRel"):
            self.skipTest(f"fortified calls need an optimising build, this is '{BUILD_TYPE}'")
        for binary in PACKAGED_BINARIES:
            path = os.path.join(self.root, binary)
            report = subprocess.run(["hardening-check", "--verbose", path],
                                    capture_output=True, text=True)
            features = re.findall(r"^ ([^:\n]+): (.*)$", report.stdout, re.MULTILINE)
            self.assertGreaterEqual(len(features), 7, report.stdout + report.stderr)
            unprotected = set(re.findall(r"^\tunprotected: (\S+)$", report.stdout, re.MULTILINE))
            missing = [(feature, verdict) for feature, verdict in features
                       if not verdict.startswith("yes") and not verdict.endswith("(ignored)")
                       and not nothing_to_show(feature, verdict, unprotected, binary)]
            self.assertEqual(missing, [], f"{binary}:\n{report.stdout}")

    def test_every_source_of_the_program_and_library_is_compiled_hardened(self):
        # What the binaries cannot show (see nothing_to_show) is seen in how they were compiled.
        with open(os.path.join(BUILD_DIR, "compile_commands.json")) as commands_file:
            commands = json.load(commands_file)
        targets = {"adcview", "adcview_core", "adcview_acquisition", "adcview-log",
                   "adcview_console", "korvex", "korvex_simconfig", "adcview-view",
                   "adcview_viewer", "adcview_viewlogic", "adcview_plot", "adcview_forms"}
        target = lambda c: re.search(r" -o \S*CMakeFiles/([\w-]+)\.dir/", c["command"]).group(1)
        compiled = [c for c in commands if target(c) in targets]
        self.assertEqual({target(c) for c in compiled}, targets)
        for command in compiled:
            flags = command["command"].split()
            for flag in HARDENING_COMPILE_FLAGS:
                self.assertIn(flag, flags, command["file"])

    def test_no_maintainer_scripts(self):
        # A library in a private folder, found through the program's RUNPATH, needs no ldconfig.
        control = subprocess.run(["dpkg-deb", "--ctrl-tarfile", self.deb], check=True,
                                 capture_output=True).stdout
        members = subprocess.run(["tar", "-t"], input=control, check=True,
                                 capture_output=True).stdout.decode().split()
        self.assertEqual(sorted(os.path.basename(m) for m in members if not m.endswith("/")),
                         ["control", "md5sums"])

    def test_manual_pages_read_without_warnings(self):
        for name, title in [("adcview", "adcview - watch two analogue inputs"),
                            ("adcview-log", "adcview-log - log a USB data-acquisition device"),
                            ("adcview-view", "adcview-view - view recordings of adcview")]:
            page = os.path.join(self.root, "usr/share/man/man1/%s.1.gz" % name)
            environment = dict(os.environ, MANROFFSEQ="", MANWIDTH="80", LC_ALL="C.UTF-8")
            shown = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                                   capture_output=True, text=True, env=environment)
            self.assertEqual((shown.returncode, shown.stderr), (0, ""), name)
            self.assertIn(title, " ".join(shown.stdout.split()))

    def test_example_services_verify(self):
        # Installed as examples, never enabled: systemd reads each unit as it would once copied,
        # with the program where the package puts it; the template as one of its instances.
        if not shutil.which("systemd-analyze"):
            self.skipTest("systemd-analyze is not installed")
        examples = os.path.join(self.root, "usr/share/doc/adcview/examples")
        for name, verified in [("adcview-log.service", "adcview-log.service"),
                               ("adcview-log@.service", "adcview-log@3.service")]:
            with self.subTest(unit=name):
                with open(os.path.join(examples, name)) as unit_file:
                    unit = unit_file.read()
                self.assertIn("ExecStart=/usr/bin/adcview-log ", unit)
                with tempfile.TemporaryDirectory(prefix="adcview-unit-") as scratch:
                    # The program's path as unpacked here; the manual page as man finds it there.
                    with open(os.path.join(scratch, name), "w") as unit_file:
                        unit_file.write(unit.replace("/usr/bin/adcview-log",
                                                     os.path.join(self.root, "usr/bin/adcview-log")))
                    environment = dict(os.environ,
                                       MANPATH=os.path.join(self.root, "usr/share/man"))
                    report = subprocess.run(["systemd-analyze", "verify",
                                             os.path.join(scratch, verified)],
                                            capture_output=True, text=True, env=environment)
                self.assertEqual((report.returncode, report.stderr), (0, ""))
        # Each slot its own port, files and user.
        with open(os.path.join(examples, "adcview-log@.service")) as unit_file:
            template = unit_file.read()
        for per_slot in ("--slot %i ", ":947%i", "LogsDirectory=adcview-slot%i"):
            self.assertIn(per_slot, template)
        self.assertTrue(os.path.isfile(os.path.join(examples, "adcview-log.env")))
        self.assertFalse([p for p in os.listdir(os.path.join(self.root, "usr/lib"))
                          if p.startswith("systemd")], "a unit the package would start")

    def test_changelog_matches_the_package(self):
        with tempfile.NamedTemporaryFile("wb", suffix=".changelog") as changelog:
            with gzip.open(os.path.join(self.root, "usr/share/doc/adcview/changelog.gz")) as packed:
                changelog.write(packed.read())
            changelog.flush()
            parse = lambda field: run("dpkg-parsechangelog", "-l", changelog.name, "-S", field).strip()
            self.assertEqual(parse("Version"), self.field("Version"))

    def test_maintainer_comes_from_the_cache_variable(self):
        self.assertEqual(self.field("Maintainer"), cache_value("ADCVIEW_MAINTAINER"))

    def test_copyright_file_carries_the_licence(self):
        with open(os.path.join(self.root, "usr/share/doc/adcview/copyright")) as copyright_file:
            copyright_text = copyright_file.read()
        with open(os.path.join(SOURCE_DIR, "LICENSE")) as licence_file:
            licence = licence_file.read()
        holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.MULTILINE).group(1)
        self.assertIn(f"\nCopyright: {holder}\nLicense: Expat\n", copyright_text)
        # The licence paragraph, unfolded, is LICENSE's permission notice word for word.
        body = copyright_text.split("License: Expat\n", 1)[1]
        unfolded = "\n".join("" if line == " ." else line[1:] for line in body.splitlines())
        self.assertEqual(unfolded.strip(), licence[licence.index("Permission is hereby"):].strip())


def main():
    global BUILD_DIR, BUILD_TYPE
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    arguments, rest = parser.parse_known_args()
    BUILD_DIR = PackagedDebTest.BUILD_DIR = arguments.build_dir
    BUILD_TYPE = cache_value("CMAKE_BUILD_TYPE")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
