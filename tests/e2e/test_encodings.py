"""Encodings and line breaks in the real program with real keys and the X clipboard: text
pasted into a legacy file is saved in its encoding, a save that would change untouched
characters asks first, Reopen with Encoding reads a file anew, new documents get LF and a
final line break.

Usage: test_encodings.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import program_from_command_line, share_session  # noqa: E402

# 37 bytes of Shift-JIS: "日本語のテキストです。", a line of ASCII.
SHIFT_JIS = "日本語のテキストです。\r\nplain ASCII\r\n".encode("shift_jis")
LATIN_1 = b"na\xefve caf\xe9\r\n"
# A frame wide enough for every panel of a document's status bar, once the document fills
# it (widen): a narrow window leaves out the fifth.
SETTINGS = "[MainWindow]\nWidth=1000\nHeight=700\n[General]\n"

share_session(__name__, accessibility=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def key_names(text):
    """xdotool key names for typing text; a line break is Return."""
    names = {"\n": "Return", ".": "period", " ": "space"}
    return [names.get(c, c) for c in text]


class EncodingsTest(unittest.TestCase):
    def open(self, p, name, content):
        """Starts the program on a new file and tiles its window over the whole frame; returns
        the accessible tree, the frame's window and the file's path."""
        app, frame, path = p.open_file(name, content, settings=SETTINGS)
        self.widen(app)
        return app, frame, path

    def widen(self, app):
        app.press(app.menu_item("Window", "Tile Horizontally"))

    def wait_status(self, app, path, text):
        app.wait_for(lambda: text in app.status_texts(path), True, f"{text!r} in the status bar")

    def paste_at_end(self, p, app, frame, path, text):
        """Puts text on the X clipboard from another program (xclip) and pastes it at the end
        of the document with Ctrl+End and Ctrl+V."""
        with session.selection_offered("clipboard", text, p.home):
            p.focus_editor(app, frame, path)
            p.key(frame, "ctrl+End", "ctrl+v")
            app.wait_for(lambda: app.document_text(path).endswith(text), True,
                         f"{text!r} pasted at the end")
        self.wait_status(app, path, "Modified")

    def test_japanese_pasted_into_shift_jis_is_saved_in_shift_jis(self):
        self.assertEqual(len(SHIFT_JIS), 37)
        with session.program() as p:
            app, frame, path = self.open(p, "japanese.txt", SHIFT_JIS)
            self.paste_at_end(p, app, frame, path, "日本")
            p.key(frame, "ctrl+s")
            self.wait_status(app, path, "Unchanged")
            self.assertEqual(read(path), SHIFT_JIS + "日本".encode("shift_jis"))
            self.assertTrue(app.document_text(path).startswith("日本語のテキスト"))
            self.wait_status(app, path, "Shift-JIS · CR LF")
            p.quit(frame)

    def test_a_character_windows_1252_cannot_hold_asks_before_the_save(self):
        with session.program() as p:
            app, frame, path = self.open(p, "latin.txt", LATIN_1)
            self.paste_at_end(p, app, frame, path, "Ж")

            p.key(frame, "ctrl+s")
            box = app.wait_for(app.message_box, what="the question before the save")
            self.assertEqual(box.caption, "Warning!")
            self.assertIn('Windows-1252 cannot hold the character "Ж" (U+0416) on line 2', box.text)
            self.assertEqual(box.buttons, ["Yes", "Cancel"])
            p.key(p.wait_window("Warning!", other_than=(frame,)), "Escape")
            app.wait_for(app.message_boxes, [], "the question to go")
            self.assertEqual(read(path), LATIN_1)
            self.wait_status(app, path, "Modified")
            self.wait_status(app, path, "Windows-1252 · CR LF")

            p.key(frame, "ctrl+s")
            app.wait_for(lambda: app.message_box().caption, "Warning!", "the question again")
            app.press_message_box_button("Yes")
            self.wait_status(app, path, "Unchanged")
            self.wait_status(app, path, "UTF-8 · CR LF")
            self.assertEqual(read(path), "naïve café\r\nЖ".encode())
            p.quit(frame)

    def test_reopen_with_encoding_reads_the_file_anew(self):
        with session.program() as p:
            app, frame, path = self.open(p, "japanese.txt", SHIFT_JIS)
            text = app.document_text(path)
            self.assertTrue(text.startswith("日本語"))
            app.press(app.menu_item("File", "Reopen with Encoding", "Windows-1252 (Western European)"))
            self.wait_status(app, path, "Windows-1252 · CR LF")
            self.assertTrue(app.document_text(path).startswith("“ú–{Œê"))
            items = {item.name: item for item in app.menu("File", "Reopen with Encoding")}
            self.assertTrue(items["Windows-1252 (Western European)"].checked)
            self.assertFalse(items["Shift-JIS (Japanese)"].checked)

            app.press(app.menu_item("File", "Reopen with Encoding", "Shift-JIS (Japanese)"))
            self.wait_status(app, path, "Shift-JIS · CR LF")
            self.assertEqual(app.document_text(path), text)
            self.wait_status(app, path, "Unchanged")
            self.assertEqual(read(path), SHIFT_JIS)
            p.quit(frame)

    def test_new_documents_get_lf_and_a_final_line_break(self):
        # settings, what is saved
        cases = {
            "as it comes": (SETTINGS, b"hello\nworld\n"),
            "CR LF and no final break chosen": (
                SETTINGS + "NewDocumentLineBreaks=CRLF\nFinalLineBreak=0\n", b"hello\r\nworld"),
        }
        for name, (settings, saved) in cases.items():
            with self.subTest(name), session.program() as p:
                app, frame = p.start_frame(settings=settings)
                p.key(frame, "ctrl+n")
                app.wait_for(app.document_titles, ["<Untitled>"], "the new document")
                p.focus_editor(app, frame, "<Untitled>")
                p.key(frame, *key_names("hello\nworld"))
                self.wait_status(app, "<Untitled>", "Modified")
                p.key(frame, "ctrl+s")
                dialog = p.wait_window("Save as...", other_than=(frame,))
                p.key(dialog, *key_names("new.txt"), "Return")
                path = os.path.join(p.cwd, "new.txt")
                app.wait_for(app.document_titles, [path], "the document saved as new.txt")
                self.wait_status(app, path, "Unchanged")
                self.assertEqual(read(path), saved)
                p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
