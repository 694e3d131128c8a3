"""Links in the text, clicked with the real mouse: the program finds the web browser through
the desktop's associations (text/html in mimeapps.list, then that desktop entry's Exec line)
and starts that whole command with the link in place of its field code, as one argument and
never as a program, nor as commands of a shell that the command runs; a click on plain text
starts nothing.

Usage: test_links.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import program_from_command_line, share_session, wait_until  # noqa: E402

FILE_NAME = "links.txt"
URL = "http://example.org/a?b=1&c=2"
LINE = f"see {URL} now"

# Writes its arguments, one a line, to a file of its own; the rename makes a record appear
# only once it is complete.
RECORDER = """#!/bin/sh
out="{records}/call-$$"
for arg in "$@"; do printf '%s\\n' "$arg"; done > "$out.tmp" && mv "$out.tmp" "$out"
"""

share_session(__name__, accessibility=True)


class Desktop:
    """A private freedesktop setup whose default application for text/html is the recorder,
    its desktop entry in the user's data folder or in a system data folder."""

    def __init__(self, p, entry_in_data_home, exec_line="{recorder} %u"):
        root = os.path.join(p.home, "desktop")
        self.config = os.path.join(root, "config")
        self.data_home = os.path.join(root, "data")
        self.data_dir = os.path.join(root, "system")
        self.records = os.path.join(root, "records")
        self.path = None
        os.makedirs(self.records)
        recorder = p.write_file(os.path.join(root, "bin", "recorder.sh"),
                                RECORDER.format(records=self.records))
        os.chmod(recorder, 0o755)
        p.write_file(os.path.join(self.config, "mimeapps.list"),
                     "[Default Applications]\ntext/html=recorder.desktop\n")
        entries = self.data_home if entry_in_data_home else self.data_dir
        p.write_file(os.path.join(entries, "applications", "recorder.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Recorder\n"
                     f"Exec={exec_line.format(recorder=recorder, records=self.records)}\n"
                     "MimeType=text/html;\n")

    def env(self):
        # /usr/share keeps the shared MIME database in reach.
        env = {"XDG_CONFIG_HOME": self.config, "XDG_DATA_HOME": self.data_home,
               "XDG_DATA_DIRS": f"{self.data_dir}:/usr/share"}
        if self.path:
            env["PATH"] = self.path + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
        return env

    def put_on_path(self, p, name, script):
        """Writes an executable script of that name into a folder that env() puts first on
        PATH; returns the file a run of it leaves behind."""
        folder = os.path.join(os.path.dirname(self.records), "path")
        ran = os.path.join(folder, name + ".ran")
        os.chmod(p.write_file(os.path.join(folder, name), script.format(ran=ran)), 0o755)
        self.path = folder
        return ran

    def calls(self):
        """The finished recordings, each the list of arguments of one start."""
        result = []
        for name in sorted(os.listdir(self.records)):
            if name.endswith(".tmp"):
                continue
            with open(os.path.join(self.records, name)) as f:
                result.append(f.read().splitlines())
        return result


class LinksTest(unittest.TestCase):
    def open(self, p, desktop, line=LINE):
        """Starts the program with link detection on, on a file whose first line is line;
        returns the accessible tree, the frame's window and the file's path."""
        app, frame, path = p.open_file(FILE_NAME, line + "\nsecond line\n",
                                       settings="[General]\nAutoUrlDetection=1\n",
                                       extra_env=desktop.env())
        p.focus_editor(app, frame, path)
        return app, frame, path

    def point(self, app, path, offset):
        """The screen point in the middle of the character at offset in the editor."""
        x, y, width, height = app.character_extents(offset, path)
        self.assertTrue(width > 0 and height > 0,
                        f"no extents for character {offset}: {(x, y, width, height)}")
        return x + width // 2, y + height // 2

    def click_plain(self, p, app, frame, path, word):
        """Clicks the middle of a word of plain text in LINE and waits until the click has
        been handled (the caret has gone into the word)."""
        start = LINE.index(word)
        p.click(frame, *self.point(app, path, start + len(word) // 2))
        app.wait_for(lambda: start <= app.document_selection(path)[0] <= start + len(word),
                     True, f"the caret in {word!r}")

    def wait_calls(self, desktop, count):
        return wait_until(lambda: len(desktop.calls()) >= count and desktop.calls(), 30,
                          f"{count} start(s) of the browser",
                          lambda: f"\nrecorded: {desktop.calls()}")

    def test_click_on_link_starts_the_browser_with_the_link(self):
        middle = LINE.index(URL) + len(URL) // 2
        for name, in_data_home in (("entry in XDG_DATA_HOME", True),
                                   ("entry in XDG_DATA_DIRS", False)):
            with self.subTest(name), session.program() as p:
                desktop = Desktop(p, in_data_home)
                app, frame, path = self.open(p, desktop)

                self.click_plain(p, app, frame, path, "see")
                p.click(frame, *self.point(app, path, middle))
                self.assertEqual(self.wait_calls(desktop, 1), [[URL]])

                # A start the plain click caused would come before the link's second one.
                self.click_plain(p, app, frame, path, "now")
                p.click(frame, *self.point(app, path, middle))
                self.assertEqual(self.wait_calls(desktop, 2), [[URL], [URL]])

                p.quit(frame)
                self.assertEqual(desktop.calls(), [[URL], [URL]])

    def test_the_whole_command_of_the_entry_runs_with_the_link_as_an_argument(self):
        # The recorder stands for the sandbox launcher or the program run by nice; the link
        # names a program on PATH, which must never run.
        cases = {
            "sandbox launcher with file markers": (
                "{recorder} run --branch=stable --command=x org.example.Browser @@u %u @@",
                URL, ["run", "--branch=stable", "--command=x", "org.example.Browser", URL]),
            "browser run by nice": (
                "nice -n 5 {recorder} %u", "www.qnpwn", ["www.qnpwn"]),
            "the entry's name, and no icon where it has none": (
                "{recorder} --class %c %i %u", URL, ["--class", "Recorder", URL]),
        }
        for name, (exec_line, link, arguments) in cases.items():
            with self.subTest(name), session.program() as p:
                desktop = Desktop(p, True, exec_line)
                ran = desktop.put_on_path(p, "www.qnpwn", "#!/bin/sh\n: > '{ran}'\n")
                line = f"see {link} now"
                app, frame, path = self.open(p, desktop, line)
                middle = line.index(link) + len(link) // 2
                x, y, width, height = app.character_extents(middle, path)
                p.click(frame, x + width // 2, y + height // 2)
                self.assertEqual(self.wait_calls(desktop, 1), [arguments])
                self.assertFalse(os.path.exists(ran), "the link was run as a program")
                p.quit(frame)

    def test_a_link_inside_a_script_of_the_entry_stays_data(self):
        # Legal in a desktop entry and common in wrappers: the command is a script that
        # sh -c runs, with the link inside its quotes. The shell must read the link back as
        # text and run nothing of it.
        with session.program() as p:
            # The browser runs in the program's working folder.
            planted = os.path.join(p.cwd, "X")
            link = "http://example.com/a;touch${IFS}X;b"
            desktop = Desktop(p, True, 'sh -c "echo %u > {records}/call-1"')
            line = f"see {link} now"
            app, frame, path = self.open(p, desktop, line)
            p.click(frame, *self.point(app, path, line.index(link) + len(link) // 2))
            self.assertEqual(self.wait_calls(desktop, 1), [[link]])
            self.assertFalse(os.path.exists(planted), "the link ran as shell commands")
            p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
