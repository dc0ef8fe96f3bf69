"""The .deb of a build tree, made with cpack once for a test class and unpacked beside it."""
import os
import subprocess
import tempfile
import unittest


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


class PackagedDebTest(unittest.TestCase):
    """cls.deb: the package; cls.root: its files unpacked. BUILD_DIR: set by the test script."""

    BUILD_DIR = None

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="adcview-deb-")
        output = os.path.join(cls.scratch.name, "out")
        run("cpack", "-G", "DEB", "-B", output, "--config",
            os.path.join(PackagedDebTest.BUILD_DIR, "CPackConfig.cmake"))
        debs = [f for f in os.listdir(output) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(output, debs[0])
        cls.root = os.path.join(cls.scratch.name, "root")
        run("dpkg", "-x", cls.deb, cls.root)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).strip()
