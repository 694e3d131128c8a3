"""What a packager gets: `cmake --install` into a temporary prefix holds the program, its help
document and everything a desktop needs (desktop entry, icons, AppStream metainfo, manual
page), and the validators of the desktop accept them; a build with testing off looks for
neither Qt Test nor Google Benchmark, and the benchmarks are built only when asked for.

Usage: test_install.py CMAKE SOURCE-DIR BUILD-DIR [unittest options]
"""

import configparser
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

CMAKE = SOURCE = BUILD = None
ICON_SIZES = (16, 32, 48, 64, 128, 256)


def read_png(path):
    """(width, height, pixels) of an 8-bit RGBA PNG, pixels as one bytes object."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is not a PNG file")
    pos, header, compressed = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise AssertionError(f"{path}: only 8-bit RGBA without interlacing is read here")
    raw, stride, out, previous = zlib.decompress(compressed), width * 4, bytearray(), None
    for row in range(height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        above = previous or bytearray(stride)
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            corner = above[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + above[i]) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + above[i]) // 2) & 0xFF
            elif kind == 4:
                p = left + above[i] - corner
                pa, pb, pc = abs(p - left), abs(p - above[i]), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else above[i] if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        out += line
        previous = line
    return width, height, bytes(out)


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, timeout=180, **kwargs)


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="quillnote-install-")
        done = run([CMAKE, "--install", BUILD, "--prefix", cls.prefix])
        if done.returncode != 0:
            raise AssertionError(f"cmake --install failed:\n{done.stdout}{done.stderr}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def metainfo(self):
        found = glob.glob(self.path("share/metainfo/*.metainfo.xml"))
        self.assertEqual(len(found), 1, f"metainfo files: {found}")
        return found[0]

    def desktop_entry(self):
        entry = configparser.ConfigParser(interpolation=None, strict=True)
        entry.optionxform = str
        entry.read(self.path("share/applications/quillnote.desktop"), encoding="utf-8")
        return entry["Desktop Entry"]

    def test_installs_every_file(self):
        files = ["bin/quillnote", "share/applications/quillnote.desktop",
                 "share/icons/hicolor/scalable/apps/quillnote.svg",
                 "share/man/man1/quillnote.1", "share/quillnote/Quillnote.html"]
        files += [f"share/icons/hicolor/{n}x{n}/apps/quillnote.png" for n in ICON_SIZES]
        for relative in files:
            with self.subTest(relative):
                self.assertTrue(os.path.isfile(self.path(relative)), "not installed")
        self.metainfo()
        self.assertTrue(os.access(self.path("bin/quillnote"), os.X_OK))

    def test_icons_are_the_drawing_at_each_size(self):
        svg = self.path("share/icons/hicolor/scalable/apps/quillnote.svg")
        for size in ICON_SIZES:
            with self.subTest(size=size), tempfile.TemporaryDirectory() as folder:
                installed = self.path(f"share/icons/hicolor/{size}x{size}/apps/quillnote.png")
                width, height, pixels = read_png(installed)
                self.assertEqual((width, height), (size, size))
                fresh = os.path.join(folder, "fresh.png")
                done = run(["rsvg-convert", "--width", str(size), "--height", str(size), svg,
                            "--output", fresh])
                self.assertEqual(done.returncode, 0, done.stderr)
                _, _, expected = read_png(fresh)
                difference = sum(abs(a - b) for a, b in zip(pixels, expected)) / len(pixels)
                self.assertLess(difference, 2.0, "the PNG is not the SVG as it is now: run "
                                                 "desktop/icons/render.sh and commit the PNGs")

    def test_desktop_entry_is_valid_and_names_what_is_installed(self):
        done = run(["desktop-file-validate", self.path("share/applications/quillnote.desktop")])
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))
        entry = self.desktop_entry()
        self.assertEqual(entry["GenericName"], "Text Editor")
        self.assertIn("text/plain", entry["MimeType"].split(";"))
        exec_line = entry["Exec"].split()
        self.assertTrue(os.path.isfile(self.path("bin/" + exec_line[0])))
        # Everything the desktop hands over is a file name, never an option.
        self.assertEqual(exec_line[1:], ["--", "%F"])
        self.assertTrue(os.path.isfile(self.path(
            f"share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")))

    def test_metainfo_is_valid_and_launches_the_desktop_entry(self):
        path = self.metainfo()
        done = run(["appstreamcli", "validate", "--no-net", path])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        component = ElementTree.parse(path).getroot()
        self.assertEqual(os.path.basename(path),
                         component.findtext("id") + ".metainfo.xml")
        self.assertEqual(component.findtext("project_license"), "GPL-3.0-or-later")
        launchable = component.find("launchable[@type='desktop-id']").text
        self.assertTrue(os.path.isfile(self.path("share/applications/" + launchable)))
        self.assertIn("1.0", [r.get("version") for r in component.iter("release")])
        self.assertIsNotNone(component.find("content_rating"))

    def test_manual_page_formats_without_warnings(self):
        done = run(["groff", "-ww", "-man", "-z", self.path("share/man/man1/quillnote.1")])
        self.assertEqual((done.returncode, done.stderr), (0, ""))


class PackagerBuildTest(unittest.TestCase):
    def configure(self, *options):
        """Configures the sources into a new folder; (exit code, output, folder)."""
        folder = tempfile.mkdtemp(prefix="quillnote-configure-")
        self.addCleanup(shutil.rmtree, folder, True)
        done = run([CMAKE, "-S", SOURCE, "-B", folder, *options])
        return done.returncode, done.stdout + done.stderr, folder

    def targets(self, folder):
        done = run([CMAKE, "--build", folder, "--target", "help"])
        self.assertEqual(done.returncode, 0, done.stderr)
        return {line.split()[-1] for line in done.stdout.splitlines() if line.startswith("...")}

    def test_testing_off_needs_neither_qt_test_nor_benchmark(self):
        # With the two packages made unfindable, as on a machine without them.
        without = ["-DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON",
                   "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"]
        code, output, folder = self.configure("-DQUILLNOTE_BUILD_TESTING=OFF", *without)
        self.assertEqual(code, 0, output)
        targets = self.targets(folder)
        self.assertIn("quillnote", targets)
        self.assertEqual({t for t in targets if t.startswith(("tst_", "quillnote_test",
                                                              "quillnote_bench"))}, set())
        self.assertFalse(os.path.exists(os.path.join(folder, "tests")))
        # The same with testing on fails, so the configure above did not look for Qt Test.
        code, output, _ = self.configure("-DQUILLNOTE_BUILD_TESTING=ON", *without)
        self.assertNotEqual(code, 0, output)

    def test_benchmarks_only_when_asked_for(self):
        code, output, folder = self.configure()
        self.assertEqual(code, 0, output)
        self.assertNotIn("quillnote_bench", self.targets(folder))
        code, output, _ = self.configure("-DQUILLNOTE_BUILD_BENCHMARKS=ON",
                                         "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON")
        self.assertNotEqual(code, 0, "asked for benchmarks without Google Benchmark, the "
                                     "configure must fail instead of leaving them out")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip())
    CMAKE, SOURCE, BUILD = (os.path.abspath(a) for a in sys.argv[1:4])
    del sys.argv[1:4]
    unittest.main()
