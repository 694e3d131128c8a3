"""The real program where there is no display: --help and --version answer and exit 0 without
one; a start that cannot open a display says so in one line and exits with 1, never with an
abort and a core dump. No X server is started.

Usage: test_without_display.py PATH-TO-quillnote [unittest options]
"""

import os
import resource
import subprocess
import sys
import tempfile
import unittest

BINARY = None
CANNOT_OPEN = "quillnote: cannot open a display ("


def unused_display():
    """A display number no X server listens on here."""
    number = 99
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    return f":{number}"


def no_core_dump():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class WithoutDisplayTest(unittest.TestCase):
    def start(self, args, env):
        """Runs the program in an empty folder with only the given environment (besides
        PATH, HOME, LANG); returns (exit code, stdout, stderr, files it left)."""
        with tempfile.TemporaryDirectory() as folder:
            full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder,
                        "LANG": "C.UTF-8", "XDG_RUNTIME_DIR": folder}
            full_env.update(env)
            done = subprocess.run([BINARY, *args], cwd=folder, env=full_env,
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  timeout=60, preexec_fn=no_core_dump)
            left = sorted(os.listdir(folder))
        return done.returncode, done.stdout, done.stderr, left

    def test_answers_without_a_display(self):
        # arguments, the whole output or its first words, what it must also say
        cases = {
            "version": (["--version"], "Quillnote 1.0\n", ""),
            "help": (["--help"], "Usage: quillnote ", "\n  --  "),
            "short help": (["-h"], "Usage: quillnote ", "\n  --  "),
            "help among file names": (["notes.txt", "--help"], "Usage: quillnote ", ""),
        }
        for name, (args, starts, says) in cases.items():
            with self.subTest(name):
                code, out, err, left = self.start(args, {})
                self.assertEqual((code, err), (0, ""))
                self.assertTrue(out.startswith(starts), out)
                self.assertIn(says, out)
                if starts.endswith("\n"):
                    self.assertEqual(out, starts)
                self.assertEqual(left, [], "files left behind")

    def test_no_display_is_one_clear_line(self):
        dead = unused_display()
        # arguments, environment, what the line says
        cases = {
            "no display at all": ([], {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"),
            "a file to open": (["notes.txt"], {}, "neither DISPLAY nor WAYLAND_DISPLAY"),
            "version after the separator is a file name": (
                ["--", "--version"], {}, "neither DISPLAY nor WAYLAND_DISPLAY"),
            "a display nobody listens on": ([], {"DISPLAY": dead}, f"DISPLAY={dead}"),
            "Wayland asked for without a compositor": (
                [], {"QT_QPA_PLATFORM": "wayland"}, "wayland"),
        }
        for name, (args, env, says) in cases.items():
            with self.subTest(name):
                code, out, err, _ = self.start(args, env)
                self.assertEqual(code, 1, f"stderr:\n{err}")
                self.assertEqual(out, "")
                lines = err.splitlines()
                self.assertEqual(len(lines), 1, err)
                self.assertTrue(lines[0].startswith(CANNOT_OPEN), err)
                self.assertIn(says, lines[0])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
