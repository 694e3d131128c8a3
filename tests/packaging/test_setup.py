"""The install line that ./run and ./test print for a user who is not root: one line with
every missing package once, runnable as it stands on a base system (through sudo where it is
installed, else through su), the package lists brought up to date first and no
recommended packages, as root's own install does.

Usage: test_setup.py PROJECT-ROOT [unittest options]
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = None
UNPRIVILEGED = 65534
MISSING = ["quillnote-no-such-package-a", "quillnote-no-such-package-b"]


def ensure_as_user(path):
    """Runs setup.sh's ensure_packages on MISSING as a user without special rights, with
    PATH as given (programs looked for there); returns (exit code, stderr). A package is
    named twice, as when two lists share it."""
    script = (f"source {shlex.quote(os.path.join(ROOT, 'tools', 'setup.sh'))}; "
              f"ensure_packages {' '.join(MISSING + MISSING[:1])}")
    argv = ["/bin/bash", "-c", script]
    if os.geteuid() == 0:
        argv = [shutil.which("setpriv"), f"--reuid={UNPRIVILEGED}", f"--regid={UNPRIVILEGED}",
                "--clear-groups", *argv]
    done = subprocess.run(argv, env={"PATH": path, "LANG": "C.UTF-8"}, cwd="/",
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=60)
    return done.returncode, done.stderr


def programs_without_sudo(folder):
    """Fills folder with the system's programs but sudo, as on a base system; returns it
    for PATH."""
    os.chmod(folder, 0o755)
    for name in os.listdir("/usr/bin"):
        if name != "sudo":
            os.symlink(os.path.join("/usr/bin", name), os.path.join(folder, name))
    return folder


class InstallLineTest(unittest.TestCase):
    def line(self, path):
        code, err = ensure_as_user(path)
        self.assertEqual(code, 1, err)
        lines = [line.strip() for line in err.splitlines() if line.strip()]
        self.assertEqual(lines[0], "Missing packages. Install them with:", err)
        self.assertEqual(len(lines), 2, f"one line to run:\n{err}")
        return lines[1]

    def assert_root_command(self, command):
        """The command root runs: the lists first, then every package, no recommends."""
        self.assertEqual(command, "apt-get update && apt-get install -y "
                                  "--no-install-recommends " + " ".join(MISSING))

    def test_through_su_without_sudo(self):
        with tempfile.TemporaryDirectory() as bin_dir:
            words = shlex.split(self.line(programs_without_sudo(bin_dir)))
        self.assertEqual(words[:3], ["su", "-", "-c"])
        self.assertEqual(len(words), 4)
        self.assert_root_command(words[3])

    def test_through_sudo_where_there_is_one(self):
        with tempfile.TemporaryDirectory() as bin_dir:
            programs_without_sudo(bin_dir)
            sudo = os.path.join(bin_dir, "sudo")
            with open(sudo, "w") as f:
                f.write("#!/bin/sh\nexit 1\n")
            os.chmod(sudo, 0o755)
            words = shlex.split(self.line(bin_dir))
        self.assertEqual(words[:3], ["sudo", "sh", "-c"])
        self.assertEqual(len(words), 4)
        self.assert_root_command(words[3])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    ROOT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
