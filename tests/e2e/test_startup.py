"""Start-up of the real program: the missing-settings question, the saved window state, the
window class that matches the desktop entry, and a named file whose reading would wait.

Usage: test_startup.py PATH-TO-quillnote [unittest options]
"""

import configparser
import os
import re
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (ini_section, program_from_command_line, SETTINGS_FILE,  # noqa: E402
                     share_session)

FRAME = "Quillnote 1.0"
WARNING = "Warning:"
TOOL_WINDOWS = ["Toolbar_File", "Toolbar_Edit", "Toolbar_Selection", "Toolbar_Search",
                "Toolbar_Options", "Toolbar_Windows", "MainMenu981"]
TOOLBAR_KEYS = ["Rev", "Visible", "DockedTo", "LastDock", "DockRow", "DockPos", "FloatLeft",
                "FloatTop", "FloatRightX"]
DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "desktop",
                             "quillnote.desktop")

share_session(__name__)


def settings_files(*folders):
    """Every file named like the settings file below the folders, whatever its case."""
    found = []
    for folder in folders:
        for parent, _, files in os.walk(folder):
            found += [os.path.join(parent, f) for f in files if f.lower() == SETTINGS_FILE.lower()]
    return found



class StartupTest(unittest.TestCase):
    def setUp(self):
        self.program = session.program()
        self.addCleanup(self.program.close)

    def test_missing_settings_cancel_ends_before_the_frame(self):
        p = self.program
        with p.watch() as watcher:
            p.start()
            box = p.wait_window(WARNING)
            p.key(box, "Escape")
            code = p.wait_exit()
        self.assertEqual(code, 0, p.stderr())
        self.assertNotIn(FRAME, watcher.seen, "the frame showed although the user cancelled")
        self.assertIn(WARNING, watcher.seen)
        self.assertEqual(settings_files(p.home, p.cwd, session.program_dir), [])

    def test_missing_settings_ok_opens_the_frame_and_saves_its_size(self):
        p = self.program
        p.start()
        box = p.wait_window(WARNING)
        self.assertEqual(session.find_windows(FRAME), [],
                         "the frame showed before the question was answered")
        p.key(box, "Return")
        frame = p.wait_window(FRAME)
        p.quit(frame)

        saved = os.path.join(p.config_dir, SETTINGS_FILE)
        self.assertTrue(os.path.isfile(saved), f"{saved} not written; stderr:\n{p.stderr()}")
        with open(saved, encoding="utf-8", errors="replace") as f:
            text = f.read()
        window = ini_section(text, "MainWindow")
        for key in ("Width", "Height"):
            self.assertRegex(window.get(key, ""), r"^\d+$", f"{key} in:\n{text}")
            self.assertGreater(int(window[key]), 0, f"{key} in:\n{text}")
        self.assertEqual(settings_files(p.cwd, session.program_dir), [])

    def test_named_pipe_in_place_of_the_settings_file_is_none(self):
        # Opening a named pipe to read waits for a writer: the start must not.
        p = self.program
        os.makedirs(p.config_dir, exist_ok=True)
        pipe = os.path.join(p.config_dir, SETTINGS_FILE)
        os.mkfifo(pipe)
        p.start()
        p.key(p.wait_window(WARNING), "Return")
        frame = p.wait_window(FRAME)
        p.key(frame, "alt+x")
        # Nor is anything written into it at the close.
        p.key(p.wait_window("Quillnote"), "Return")
        self.assertEqual(p.wait_exit(), 0, p.stderr())
        self.assertTrue(stat.S_ISFIFO(os.stat(pipe).st_mode))

    def test_maximized_state_opens_maximized_and_leaves_the_file_alone(self):
        p = self.program
        content = b"[MainWindow]\nState=2\n"
        ini = p.write_file(os.path.join(p.cwd, SETTINGS_FILE), content)
        with p.watch() as watcher:
            p.start()
            frame = p.wait_window(FRAME)
            p.wait_maximized(frame)
        self.assertNotIn(WARNING, watcher.seen, "asked for settings although they exist")
        p.quit(frame)
        with open(ini, "rb") as f:
            written = f.read()
        # [MainWindow] stays as it was; only the toolbar layout is added, as at every close.
        self.assertTrue(written.startswith(content), written)
        text = written.decode("utf-8")
        self.assertEqual(ini_section(text, "MainWindow"), {"State": "2"})
        self.assertEqual(re.findall(r"^\[(.*)\]$", text, re.M),
                         ["MainWindow"] + ["ToolbarPosition" + name for name in TOOL_WINDOWS])
        for name in TOOL_WINDOWS:
            self.assertEqual(list(ini_section(text, "ToolbarPosition" + name)), TOOLBAR_KEYS, name)
        self.assertEqual(settings_files(p.home, session.program_dir), [])

    def test_window_class_matches_the_desktop_entry(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(DESKTOP_ENTRY, encoding="utf-8")
        p = self.program
        p.write_file(os.path.join(p.cwd, SETTINGS_FILE), "[General]\n")
        p.start()
        frame = p.wait_window(FRAME)
        out = session.x(["xprop", "-id", str(frame), "WM_CLASS"])
        self.assertEqual(re.findall(r'"([^"]*)"', out)[1],
                         entry["Desktop Entry"]["StartupWMClass"], out)
        p.quit(frame)

    def test_file_whose_reading_waits_does_not_hold_the_start(self):
        # A regular file that gives the kernel's messages as they come, and never an end.
        if not os.access("/proc/kmsg", os.R_OK):
            self.skipTest("/proc/kmsg is readable by root alone")
        p = self.program
        p.write_file(os.path.join(p.cwd, SETTINGS_FILE), "[General]\n")
        p.start("--", "/proc/kmsg")
        frame = p.wait_window(FRAME)
        # The general error report says why, and the frame goes on without the file.
        p.key(p.wait_window("Quillnote"), "Return")
        p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
