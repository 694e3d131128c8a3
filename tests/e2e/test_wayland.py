"""The real program on Wayland: under Weston's headless back end, with no X display in its
environment, the editor starts, shows a file's text to a screen reader, saves it through
its menus and ends with 0. The session's X server only carries the accessibility buses.

Usage: test_wayland.py PATH-TO-quillnote [unittest options]
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (DEFAULT_TIMEOUT, HarnessError, _kill_group, _spawn,  # noqa: E402
                     program_from_command_line, share_session, wait_until)

share_session(__name__, accessibility=True)


class Weston:
    """A headless Weston on a socket of its own in the runtime folder."""

    def __init__(self, runtime, home, log):
        self.socket = f"wayland-quillnote-{os.getpid()}"
        self._path = os.path.join(runtime, self.socket)
        self._log = log
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8"}
        self._proc = _spawn(["weston", "--backend=headless-backend.so", "--no-config",
                             f"--socket={self.socket}", "--idle-time=0"],
                            stdout=subprocess.DEVNULL, stderr=log, env=env,
                            stdin=subprocess.DEVNULL)

    def wait_ready(self):
        def ready():
            if self._proc.poll() is not None:
                with open(self._log, errors="replace") as f:
                    raise HarnessError(f"weston exited with {self._proc.returncode}:\n"
                                       + f.read())
            return os.path.exists(self._path)
        wait_until(ready, DEFAULT_TIMEOUT, "weston's socket")

    def close(self):
        _kill_group(self._proc)


class WaylandTest(unittest.TestCase):
    def test_starts_shows_saves_and_quits_on_wayland(self):
        with session.program() as p:
            weston = Weston(p.runtime_dir, p.home, os.path.join(p.home, "weston.log"))
            self.addCleanup(weston.close)
            weston.wait_ready()
            path = p.write_file(os.path.join(p.cwd, "notes.txt"), "on wayland\n")
            p.write_file(os.path.join(p.cwd, "Quillnote.ini"), "[General]\n")
            p.start(path, extra_env={"QT_QPA_PLATFORM": "wayland",
                                     "WAYLAND_DISPLAY": weston.socket, "DISPLAY": None})
            app = p.accessible()
            app.wait_for(lambda: app.document_text(path), "on wayland\n", "the file's text")
            # It serves its display as a Wayland one: no X display is there to serve.
            self.assertTrue(os.path.exists(os.path.join(
                p.runtime_dir, f"quillnote-wayland-{weston.socket}.socket")))

            # Insert > File Name changes the document; File > Save writes it.
            app.press(app.menu_item("Insert", "File Name"))
            app.wait_for(lambda: "Modified" in app.status_texts(path), True, "the change")
            app.press(app.menu_item("File", "Save"))
            app.wait_for(lambda: "Unchanged" in app.status_texts(path), True, "the save")
            with open(path) as f:
                saved = f.read()
            self.assertIn(path, saved)
            self.assertIn("on wayland\n", saved)

            app.press(app.menu_item("File", "Exit"))
            self.assertEqual(p.wait_exit(), 0, p.stderr())


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
