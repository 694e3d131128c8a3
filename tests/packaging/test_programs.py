"""Every program that the scripts, tests and benchmark start from the system is listed in
tools/programs.txt with the Debian package that brings it, so that ./test installs it on a
fresh machine (and tools/setup.sh checks it is there).

Usage: test_programs.py PROJECT-ROOT [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_scan  # noqa: E402

ROOT = None


def table(root):
    """{program: (package, list)} of tools/programs.txt."""
    rows = {}
    with open(os.path.join(root, "tools", "programs.txt")) as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                program, package, kind = fields
                rows[program] = (package, kind)
    return rows


class ProgramTableTest(unittest.TestCase):
    def test_every_program_started_is_in_the_table(self):
        listed = table(ROOT)
        found = program_scan.project_programs(ROOT)
        missing = {program: sorted(paths) for program, paths in found.items()
                   if program not in listed}
        self.assertEqual(missing, {}, "started but not in tools/programs.txt (add each with its "
                                      "Debian package and the list that installs it)")

    def test_table_lists_are_known(self):
        for program, (package, kind) in table(ROOT).items():
            with self.subTest(program):
                self.assertIn(kind, ("build", "test", "e2e", "base"))

    def test_the_scan_finds_each_way_of_starting_a_program(self):
        # language, source, programs it starts
        cases = {
            "python list to subprocess": (
                "python", "import subprocess\nsubprocess.run(['xwd', '-root'])\n", {"xwd"}),
            "python command line in a local name": (
                "python", "import subprocess\ndef f():\n    argv = ['dbus-send', 'x']\n"
                          "    subprocess.run(argv)\n", {"dbus-send"}),
            "python prefix list and constant": (
                "python", "import shutil, subprocess\n"
                          "WRAP = ['setpriv', '--'] if shutil.which('setpriv') else []\n"
                          "TOOL = '/usr/libexec/tool'\nsubprocess.Popen(WRAP + [TOOL])\n",
                {"setpriv", "/usr/libexec/tool"}),
            "python helper passing its parameter on": (
                "python", "import subprocess\nclass S:\n    def x(self, argv):\n"
                          "        return subprocess.run(argv)\n"
                          "s = S()\ns.x(['xdotool', 'key'])\n", {"xdotool"}),
            "python helper taking the program first of its arguments": (
                "python", "import subprocess\nclass S:\n    def admin(self, *argv):\n"
                          "        subprocess.run([argv[0], '-h'])\n"
                          "S().admin('lpadmin', '-d')\n", {"lpadmin"}),
            "python loop over tools looked for": (
                "python", "import shutil\nfor tool in ('cupsd', '/usr/share/x.ppd'):\n"
                          "    shutil.which(tool)\n", {"cupsd", "/usr/share/x.ppd"}),
            "python module from the system": (
                "python", "import os\nimport pyatspi\nfrom gi.repository import Gio\n",
                {"python3:pyatspi", "python3:gi"}),
            "shell commands, pipes and substitutions": (
                "shell", "x=$(missing | tr a b)\nif [ -n \"$x\" ]; then\n"
                         "  apt-get install $x >/dev/null 2>&1 || echo no >&2\nfi\n"
                         "missing() { dpkg-query -W; }\n",
                {"tr", "apt-get", "dpkg-query"}),
            "shell arrays, cases and arithmetic are no commands": (
                "shell", "LIST=(cmake make\n  g++)\ncase \"$a\" in ''|'#'*) nproc ;;\n"
                         "*) id -u ;; esac\nn=$((n + 1))\n",
                {"nproc", "id"}),
            "cmake test command and its shell": (
                "cmake", "add_test(NAME a COMMAND sh -c \"! grep -rn x app\")\n"
                         "add_test(NAME b COMMAND /usr/bin/python3 t.py $<TARGET_FILE:q>)\n"
                         "add_test(NAME c COMMAND ${CMAKE_COMMAND} -E true)\n",
                {"sh", "grep", "/usr/bin/python3"}),
            "c++ process with a literal and through a helper": (
                "c++", "QProcess::execute(\"chattr\", {\"+i\", path});\n"
                       "QString run(const QString &program, const QStringList &a)\n"
                       "{ QProcess p; p.start(program, a); }\n"
                       "run(QStringLiteral(\"pdftotext\"), {});\n",
                {"chattr", "pdftotext"}),
        }
        scan = {
            "python": lambda text: set(program_scan.python_programs({"m.py": text})),
            "shell": program_scan.shell_programs,
            "cmake": program_scan.cmake_programs,
            "c++": program_scan.cpp_programs,
        }
        for name, (language, source, programs) in cases.items():
            with self.subTest(name):
                self.assertEqual(scan[language](source), programs)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    ROOT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
