"""Selections in the real program. The X11 primary selection: what Select All selects is
what another program reads as the primary selection and what a middle click pastes, and a
middle click pastes another program's selection. Copy and Cut of a text with a long line:
another program reads the exact text from the clipboard. A block selected with Alt+Shift and the
arrows: Upper Case changes the block alone, the status bar counts it, and Ctrl+Z takes the
conversion back as one step, the typing before it staying.

Usage: test_selection.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import program_from_command_line, share_session, wait_until  # noqa: E402

FILE_NAME = "notes.txt"
CONTENT = "ä first line\nsecond line\n"

share_session(__name__, accessibility=True)


class PrimarySelectionTest(unittest.TestCase):
    def open(self, p):
        app, frame, path = p.open_file(FILE_NAME, CONTENT.encode())
        p.focus_editor(app, frame, path)
        return app, frame, path

    def primary(self, check=True):
        """The primary selection as another X client reads it; with check off, "" while
        nobody offers one."""
        return session.x(["xclip", "-o", "-selection", "primary"], check=check)

    def clipboard(self, check=True):
        return session.x(["xclip", "-o", "-selection", "clipboard"], check=check)

    def select_all(self, p, app, frame, path):
        p.key(frame, "ctrl+a")
        app.wait_for(lambda: app.document_selection(path), (0, len(CONTENT)),
                     "the whole text selected")

    def quit_discarding(self, p, app, frame):
        """File > Exit, answering No to the question about the changes."""
        p.key(frame, "alt+x")
        app.wait_for(lambda: app.message_box().caption, "Quillnote 1.0", "the question")
        p.key(p.wait_window("Quillnote 1.0", other_than=(frame,)), "n")
        self.assertEqual(p.wait_exit(), 0, p.stderr())

    def middle_click_below_text(self, p, app, frame, path, above_bottom=40):
        """A middle click in the editor below the last line: Scintilla pastes at the end.
        (xdotool waits long for a pointer already where it is sent: vary the place.)"""
        x, y, width, height = app.extents(app.editor(path))
        session.click(frame, x + width // 2, y + height - above_bottom, button=2)

    def test_select_all_is_read_by_another_program(self):
        with session.program() as p:
            app, frame, path = self.open(p)
            self.select_all(p, app, frame, path)
            self.assertEqual(self.primary(), CONTENT)
            # It stays on offer after the caret has moved on.
            p.key(frame, "ctrl+End")
            app.wait_for(lambda: app.document_selection(path), (len(CONTENT), len(CONTENT)),
                         "the caret at the end")
            self.assertEqual(self.primary(), CONTENT)

    def test_middle_click_pastes_the_selected_text(self):
        with session.program() as p:
            app, frame, path = self.open(p)
            self.select_all(p, app, frame, path)
            self.middle_click_below_text(p, app, frame, path)
            app.wait_for(lambda: app.document_text(path), CONTENT * 2,
                         "the selected text pasted at the end")
            # The paste went in after what is offered: a second click pastes it again.
            self.middle_click_below_text(p, app, frame, path, above_bottom=60)
            app.wait_for(lambda: app.document_text(path), CONTENT * 3,
                         "the selected text pasted again")
            self.quit_discarding(p, app, frame)

    def test_middle_click_pastes_another_programs_selection(self):
        with session.program() as p:
            app, frame, path = self.open(p)
            other = "from elsewhere\n"
            with session.selection_offered("primary", other, p.home):
                self.middle_click_below_text(p, app, frame, path)
                app.wait_for(lambda: app.document_text(path), CONTENT + other,
                             "the other program's text pasted")
                self.quit_discarding(p, app, frame)

    def test_copy_and_cut_are_read_by_another_program(self):
        # The long line reaches the control in pieces; the clipboard has it whole.
        content = "\u00e4 " + "word " * 40000 + "\nshort line\n"
        with session.program() as p:
            app, frame, path = p.open_file("long.txt", content.encode())
            p.focus_editor(app, frame, path)
            p.key(frame, "ctrl+a")
            app.wait_for(lambda: app.document_selection(path), (0, len(content)),
                         "the whole text selected")
            p.key(frame, "ctrl+c")
            wait_until(lambda: self.clipboard(check=False) == content, 30,
                       "the copied text read by another program")
            p.key(frame, "ctrl+x")
            app.wait_for(lambda: app.document_text(path), "", "the text cut")
            self.assertEqual(self.clipboard(), content)
            self.quit_discarding(p, app, frame)

    def test_upper_case_of_a_block_is_one_undo_step(self):
        with session.program() as p:
            app, frame, path = p.open_file("block.txt", b"abcd\nefgh\nijkl\n")
            p.focus_editor(app, frame, path)
            p.key(frame, "ctrl+End", "x", "ctrl+Home", "Right",
                  "alt+shift+Right", "alt+shift+Right", "alt+shift+Down")
            app.wait_for(lambda: "4 Char/s Selected" in app.status_texts(path), True,
                         "the block of 2 by 2 counted")
            p.key(frame, "ctrl+u")
            app.wait_for(lambda: app.document_text(path), "aBCd\neFGh\nijkl\nx",
                         "the block in upper case")
            self.assertIn("4 Char/s Selected", app.status_texts(path))
            p.key(frame, "ctrl+z")
            app.wait_for(lambda: app.document_text(path), "abcd\nefgh\nijkl\nx",
                         "the conversion taken back")
            p.key(frame, "ctrl+z")
            app.wait_for(lambda: app.document_text(path), "abcd\nefgh\nijkl\n",
                         "the typing taken back")
            # Back at the text as it was opened: no question.
            p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
