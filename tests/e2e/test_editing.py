"""Editing and saving in the real program with real keys: the file's own line breaks are kept,
the status bar follows the change, and closing or quitting with changes asks first.

Usage: test_editing.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import MessageBox  # noqa: E402
from harness import program_from_command_line, share_session  # noqa: E402

CAPTION = "Quillnote 1.0"
FILE_NAME = "notes.txt"

share_session(__name__, accessibility=True)


def type_text(text):
    """xdotool key names for typing text; a line break is Return."""
    return ["Return" if c == "\n" else c for c in text]


def question(path):
    return (f'The text in the "{path}" file has changed.\n'
            "Do you want to save the changes?")


class EditingTest(unittest.TestCase):
    def open(self, p, content):
        """Starts the program on a file holding content and waits until the file's editor
        has the keyboard focus; returns the accessible tree, the frame's window and the
        file's path."""
        app, frame, path = p.open_file(FILE_NAME, content)
        p.focus_editor(app, frame, path)
        return app, frame, path

    def wait_status(self, app, path, state):
        app.wait_for(lambda: state in app.status_texts(path), True,
                     f"{state!r} in the status bar")

    def answer(self, p, app, frame, path, key):
        """Waits for the question about path's changes and answers it with key."""
        expected = MessageBox(CAPTION, question(path), ["Yes", "No", "Cancel"])
        app.wait_for(app.message_box, expected, "the question about the changes")
        # The box has the frame's caption.
        p.key(p.wait_window(CAPTION, other_than=(frame,)), key)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_save_keeps_the_files_line_breaks(self):
        # file content, text typed at its end, content saved
        cases = {
            "LF": (b"alpha\nbeta\n", "gamma\n", b"alpha\nbeta\ngamma\n"),
            "CR LF": (b"one\r\ntwo\r\n", "three\n", b"one\r\ntwo\r\nthree\r\n"),
        }
        for name, (content, typed, saved) in cases.items():
            with self.subTest(name), session.program() as p:
                app, frame, path = self.open(p, content)
                self.wait_status(app, path, "Unchanged")
                p.key(frame, "ctrl+End", *type_text(typed))
                self.wait_status(app, path, "Modified")
                p.key(frame, "ctrl+s")
                self.wait_status(app, path, "Unchanged")
                self.assertEqual(self.read(path), saved)
                # A question would keep the program from ending.
                p.quit(frame)

    def test_edits_change_only_their_bytes(self):
        # file content, keys typed, content saved, caption of a note the file brings
        binary = bytes(range(256)) + b"\r\n\x00\n\rend"
        cases = {
            "mixed breaks, typed and taken back": (b"a\rb\nc", ["x", "BackSpace"], b"a\rb\nc",
                                                    None),
            "mixed breaks, a line typed in": (b"a\rb\nc", ["Down", "x"], b"a\rxb\nc", None),
            "binary, typed and taken back": (binary, ["x", "BackSpace"], binary, "Warning:"),
        }
        for name, (content, keys, saved, note) in cases.items():
            with self.subTest(name), session.program() as p:
                app, frame, path = p.open_file(FILE_NAME, content)
                if note:
                    app.wait_for(lambda: app.message_box().caption, note, "the note")
                    self.assertIn("looks like a binary file", app.message_box().text)
                    p.key(p.wait_window(note, other_than=(frame,)), "Return")
                    app.wait_for(app.message_boxes, [], "the note to go")
                p.focus_editor(app, frame, path)
                p.key(frame, *keys)
                self.wait_status(app, path, "Modified")
                p.key(frame, "ctrl+s")
                self.wait_status(app, path, "Unchanged")
                self.assertEqual(self.read(path), saved)
                p.quit(frame)

    def test_down_goes_on_from_where_a_command_left_the_caret(self):
        content = b"a longer first line\nshort\nshort and more\n"
        # keys of the command (after End on the first line), where it leaves the caret and
        # where Down takes it, as the status bar shows them (column:line)
        cases = {
            "Insert > Date": (["alt+i", "d"], "1:2", "1:3"),
            "a hit of Find": (["ctrl+f", *"short", "Return"], "1:2", "6:3"),
        }
        for name, (keys, after_command, after_down) in cases.items():
            with self.subTest(name), session.program() as p:
                app, frame, path = self.open(p, content)
                p.key(frame, "End")
                app.wait_for(lambda: app.status_texts(path)[3], "20:1", "the caret at the end")
                if name == "a hit of Find":
                    p.key(frame, keys[0])
                    p.key(p.wait_window("Find"), *keys[1:])
                else:
                    p.key(frame, *keys)
                app.wait_for(lambda: app.status_texts(path)[3], after_command,
                             "the caret where the command left it")
                app.wait_for(lambda: app.has_state(app.editor(path), "STATE_FOCUSED"), True,
                             "the editor to have the keyboard focus")
                p.key(frame, "Down")
                app.wait_for(lambda: app.status_texts(path)[3], after_down,
                             "the caret one line further down")
                p.key(frame, "ctrl+z")
                p.quit(frame)

    def test_undo_takes_back_fifty_steps(self):
        with session.program() as p:
            app, frame, path = self.open(p, b"")
            # Each word is a step of its own: the arrow keys end the run of typing; Shift
            # for the capital does not.
            p.key(frame, *["A", "b", "space", "Left", "Right"] * 60)
            app.wait_for(lambda: app.document_text(path), "Ab " * 60, "sixty words typed")
            p.key(frame, *["ctrl+z"] * 60)
            app.wait_for(lambda: app.document_text(path), "Ab " * 10, "fifty words undone")
            undo = [item for item in app.menu("Edit") if item.name == "Undo"]
            self.assertEqual([item.enabled for item in undo], [False])
            p.key(frame, "ctrl+s")
            self.wait_status(app, path, "Unchanged")
            self.assertEqual(self.read(path), b"Ab " * 10)
            p.quit(frame)

    def test_close_with_changes_cancel_then_no(self):
        content = b"unchanged on disk\n"
        with session.program() as p:
            app, frame, path = self.open(p, content)
            p.key(frame, "x")
            self.wait_status(app, path, "Modified")

            p.key(frame, "ctrl+shift+o")
            self.answer(p, app, frame, path, "Escape")
            app.wait_for(app.message_boxes, [], "the question to go")
            self.assertEqual(app.document_titles(), [path])
            self.wait_status(app, path, "Modified")

            p.key(frame, "ctrl+shift+o")
            self.answer(p, app, frame, path, "n")
            app.wait_for(app.tab_captions, [], "the empty tab bar")
            self.assertEqual(app.document_titles(), [])
            self.assertEqual(self.read(path), content)

            p.quit(frame)

    def test_exit_with_changes_saves_on_yes(self):
        with session.program() as p:
            app, frame, path = self.open(p, b"first\n")
            p.key(frame, "ctrl+End", *type_text("second\n"))
            self.wait_status(app, path, "Modified")
            p.key(frame, "alt+x")
            self.answer(p, app, frame, path, "Return")
            self.assertEqual(p.wait_exit(), 0, p.stderr())
            self.assertEqual(self.read(path), b"first\nsecond\n")


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
