"""The Debian package: `dpkg-buildpackage -us -uc -b` on a copy of the source tree builds a
.deb that lintian finds no error in, and that holds, unpacked with `dpkg -x` into a
temporary root, the program (which runs from there) with its desktop entry, icons, AppStream
metainfo, manual page and help document, and nothing else but Debian's own two files.

Usage: test_debian.py SOURCE-DIR [unittest options]
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = None
# Build folders, checkouts and caches of the tree are no part of the source.
NOT_SOURCE = shutil.ignore_patterns("build", "build-*", ".git", "__pycache__", "obj-*")

EXPECTED_FILES = {
    "usr/bin/quillnote",
    "usr/share/applications/quillnote.desktop",
    "usr/share/metainfo/io.github.quillnote.Quillnote.metainfo.xml",
    "usr/share/man/man1/quillnote.1.gz",
    "usr/share/quillnote/Quillnote.html",
    "usr/share/icons/hicolor/scalable/apps/quillnote.svg",
    "usr/share/doc/quillnote/copyright",
    "usr/share/doc/quillnote/changelog.gz",
} | {f"usr/share/icons/hicolor/{n}x{n}/apps/quillnote.png" for n in (16, 32, 48, 64, 128, 256)}


def run(argv, cwd, env, timeout):
    done = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=timeout)
    return done.returncode, done.stdout + done.stderr


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="quillnote-deb-")
        tree = os.path.join(cls.folder, "quillnote")
        shutil.copytree(SOURCE, tree, symlinks=True, ignore=NOT_SOURCE)
        cls.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
                   "HOME": cls.folder, "DEB_BUILD_OPTIONS": "parallel=4"}
        code, cls.build_log = run(["dpkg-buildpackage", "-us", "-uc", "-b"], tree, cls.env,
                                  timeout=500)
        debs = glob.glob(os.path.join(cls.folder, "quillnote_*.deb"))
        cls.deb = debs[0] if code == 0 and len(debs) == 1 else None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        if self.deb is None:
            self.fail("dpkg-buildpackage made no package:\n" + self.build_log[-6000:])

    def test_lintian_finds_no_error(self):
        code, report = run(["lintian", "--fail-on", "error", self.deb], self.folder, self.env,
                           timeout=120)
        errors = [line for line in report.splitlines() if line.startswith("E:")]
        self.assertEqual((code, errors), (0, []), report)

    def test_unpacked_package_holds_the_program_and_its_desktop_files(self):
        root = os.path.join(self.folder, "root")
        code, out = run(["dpkg", "-x", self.deb, root], self.folder, self.env, timeout=60)
        self.assertEqual(code, 0, out)
        files = set()
        for folder, _, names in os.walk(root):
            for name in names:
                files.add(os.path.relpath(os.path.join(folder, name), root))
        self.assertEqual(files, EXPECTED_FILES)
        program = os.path.join(root, "usr/bin/quillnote")
        self.assertTrue(os.access(program, os.X_OK))
        code, out = run([program, "--version"], self.folder, self.env, timeout=60)
        self.assertEqual((code, out), (0, "Quillnote 1.0\n"))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
