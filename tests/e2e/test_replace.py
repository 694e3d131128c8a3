"""Replace in the real program with real keys: Ctrl+H, the text typed into the Replace dialog,
Replace All and the count it tells, the bytes saved, Ctrl+Z back to the file's bytes, and
Find Previous (Shift+F3) going backwards.

Usage: test_replace.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import MessageBox  # noqa: E402
from harness import program_from_command_line, share_session  # noqa: E402

REPLACE = "Replace"
COUNT = MessageBox("Quillnote 1.0", "3 occurrences replaced.", ["OK"])
CONTENT = b"the cat\r\nthe dog\r\nthe end\r\n"

share_session(__name__, accessibility=True)


def controls(app, dialog):
    return [(n.getRoleName(), n.name) for n in app.find_all(
        "ROLE_LABEL", "ROLE_TEXT", "ROLE_CHECK_BOX", "ROLE_PUSH_BUTTON", node=dialog)
        if n.name]


class ReplaceTest(unittest.TestCase):
    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def wait_saved(self, app, path, content):
        app.wait_for(lambda: "Unchanged" in app.status_texts(path) and self.read(path) == content,
                     True, f"the file to hold {content!r}")

    def test_replace_all_saves_and_undo_takes_it_back(self):
        with session.program() as p:
            app, frame, path = p.open_file("words.txt", CONTENT)
            p.focus_editor(app, frame, path)
            p.key(frame, "ctrl+h")
            replace = p.wait_window(REPLACE, other_than=(frame,))
            dialog = app.wait_for(lambda: app.dialog(REPLACE), what="the Replace dialog")
            self.assertEqual(controls(app, dialog), [
                ("label", "Find what:"), ("text", "Find what:"), ("label", "Replace with:"),
                ("text", "Replace with:"), ("check box", "Match case"),
                ("check box", "Whole word"), ("check box", "Regular expression"),
                ("check box", "Wrap around"), ("push button", "Find Next"),
                ("push button", "Replace"), ("push button", "Replace All"),
                ("push button", "Close")])

            # The keyboard is in Find what; Alt+P goes to Replace with, Alt+A is Replace All.
            p.key(replace, *"the", "alt+p", "a", "alt+a")
            box = p.wait_window(COUNT.caption, other_than=(frame, replace))
            app.wait_for(lambda: app.message_box(COUNT.caption), COUNT, "the count of replacements")
            p.key(box, "Return")
            app.wait_for(lambda: app.document_text(path), "a cat\na dog\na end\n",
                         "the replaced text")

            p.key(frame, "ctrl+s")
            self.wait_saved(app, path, b"a cat\r\na dog\r\na end\r\n")

            # One step takes every replacement back.
            p.key(frame, "ctrl+z")
            app.wait_for(lambda: app.document_text(path), "the cat\nthe dog\nthe end\n",
                         "the text before Replace All")
            p.key(frame, "ctrl+s")
            self.wait_saved(app, path, CONTENT)

            # Find Previous with the last search's text, from the end backwards.
            p.key(frame, "ctrl+End", "shift+F3")
            app.wait_for(lambda: app.document_selection(path), (16, 19), "the last 'the'")
            p.key(frame, "shift+F3")
            app.wait_for(lambda: app.document_selection(path), (8, 11), "the 'the' before it")

            # Escape closes the Replace dialog.
            p.key(replace, "Escape")
            app.wait_for(lambda: session.find_windows(REPLACE), [], "the Replace dialog to close")
            p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
