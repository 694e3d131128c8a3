"""What every desktop editor has, in the real program with real keys and a real mouse: files
dragged from another program open, text dragged with the mouse still moves, File > Reopen,
Search > Go to Line (Ctrl+G) and a line named on the command line.

Usage: test_conveniences.py PATH-TO-quillnote PATH-TO-quillnote_dragsource [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import MenuItem, MessageBox  # noqa: E402
from harness import ini_section, program_from_command_line, share_session, wait_until  # noqa: E402

DRAG_SOURCE_TITLE = "Drag source"

share_session(__name__, accessibility=True)


def numbered_lines(count):
    return "".join(f"line {i}\n" for i in range(1, count + 1)).encode()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def middle(box):
    x, y, width, height = box
    return x + width // 2, y + height // 2


class ConveniencesTest(unittest.TestCase):
    def wait_status(self, app, path, text):
        app.wait_for(lambda: text in app.status_texts(path), True, f"{text!r} in the status bar")

    def drag_word(self, app, frame, source, start, end, target, offset):
        """Selects the word from start to end of source's text with a double click and drags
        it with the mouse behind the character at offset of target's text."""
        x, y = middle(app.character_extents(start + 1, source))
        session.activate(frame)
        session.x(["xdotool", "mousemove", "--sync", str(x), str(y), "click",
                   "--repeat", "2", "--delay", "80", "1"])
        app.wait_for(lambda: app.document_selection(source), (start, end), "the word selected")
        end_x, end_y, end_width, _ = app.character_extents(offset, target)
        session.drag((x, y), (end_x + end_width + 2, end_y + 2))

    def test_files_dragged_from_another_program_open(self):
        # where the files are dropped: on a document's text, or on the frame with none open
        for target in ("text", "empty area"):
            with self.subTest(target), session.program() as p:
                dropped = p.write_file(os.path.join(p.cwd, "dropped.txt"), b"dropped\n")
                second = p.write_file(os.path.join(p.cwd, "second.txt"), b"second\n")
                if target == "text":
                    app, frame, path = p.open_file("notes.txt", b"notes\n")
                    point = middle(app.extents(app.editor(path)))
                    expected = ["notes.txt", "dropped.txt", "second.txt"]
                else:
                    app, frame = p.start_frame(settings="[General]\n")
                    point = middle(app.extents(app.frame()))
                    expected = ["dropped.txt", "second.txt"]
                with session.other_program(DRAG_SOURCE, dropped, second) as source:
                    wid = source.wait_window(DRAG_SOURCE_TITLE)
                    session.move_window(wid, 0, 0)
                    session.activate(wid)
                    session.drag(session.window_center(wid), point)
                    wait_until(lambda: "dropped copy" in source.output(), 30,
                               "the drop to be taken",
                               lambda: f"\ndrag source printed: {source.output()!r}")
                app.wait_for(app.tab_captions, expected, "the dropped files' tabs")
                self.assertEqual(app.document_text(os.path.join(p.cwd, "dropped.txt")),
                                 "dropped\n")
                p.quit(frame)

    def test_text_dragged_with_the_mouse_moves(self):
        with session.program() as p:
            app, frame, path = p.open_file("notes.txt", b"alpha beta gamma\n")
            p.focus_editor(app, frame, path)
            self.drag_word(app, frame, path, 6, 10, path, 15)
            app.wait_for(lambda: app.document_text(path), "alpha  gammabeta\n",
                         "beta moved behind gamma")
            self.wait_status(app, path, "Modified")
            p.key(frame, "ctrl+z")
            app.wait_for(lambda: app.document_text(path), "alpha beta gamma\n", "the move undone")
            p.key(frame, "ctrl+s")
            self.wait_status(app, path, "Unchanged")
            p.quit(frame)

    def test_text_dragged_into_another_document(self):
        with session.program() as p:
            first = p.write_file(os.path.join(p.cwd, "first.txt"), b"alpha beta\n")
            second = p.write_file(os.path.join(p.cwd, "second.txt"), b"gamma\n")
            app, frame = p.start_frame(first, second, settings="[General]\n")
            for path in (first, second):
                app.wait_for(lambda: "Unchanged" in app.status_texts(path), True,
                             f"{path} loaded")
            # Side by side, as Window > Tile Horizontally lays them out.
            app.press(app.one(app.find_all("ROLE_PUSH_BUTTON", name="Tile Horizontally"),
                              "the Tile Horizontally button"))
            app.wait_for(lambda: app.extents(app.editor(first))[1]
                         != app.extents(app.editor(second))[1], True, "the tiled windows")
            self.drag_word(app, frame, first, 6, 10, second, 4)
            app.wait_for(lambda: app.document_text(second), "gammabeta\n", "beta in the other")
            self.wait_status(app, second, "Modified")
            # Moved: gone from where it was.
            self.assertEqual(app.document_text(first), "alpha \n")
            # Quit without saving either.
            p.key(frame, "alt+x")
            asked = []

            def next_question():
                if len(app.message_boxes()) != 1:
                    return None
                box = app.message_box()
                return box if box.text not in asked else None
            for _ in range(2):
                asked.append(app.wait_for(next_question, what="a question to save").text)
                p.key(p.wait_window("Quillnote 1.0", other_than=(frame,)), "n")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(sorted(asked), sorted(
                f'The text in the "{path}" file has changed.\nDo you want to save the changes?'
                for path in (first, second)))
            self.assertEqual((read(first), read(second)), (b"alpha beta\n", b"gamma\n"))

    def test_go_to_line_with_ctrl_g(self):
        with session.program() as p:
            app, frame, path = p.open_file("lines.txt", numbered_lines(300))
            p.focus_editor(app, frame, path)
            self.assertIn(MenuItem("Go to Line...", True, False), app.menu("Search"))
            p.key(frame, "ctrl+g")
            dialog = p.wait_window("Go to Line", other_than=(frame,))
            app.wait_for(lambda: [label.name for label in
                                  app.find_all("ROLE_LABEL", node=app.dialog("Go to Line"))],
                         ["Line number (1 - 300):"], "the question's text")
            # A number beyond the last line is refused as typed, and the dialog says why.
            p.key(dialog, "ctrl+a", "9", "9", "9", "Return")
            app.wait_for(lambda: [label.name for label in
                                  app.find_all("ROLE_LABEL", node=app.dialog("Go to Line"))
                                  if app.has_state(label, "STATE_SHOWING")],
                         ["Line number (1 - 300):", "Type a number from 1 to 300."],
                         "the refusal")
            self.assertEqual(app.one(app.find_all("ROLE_TEXT", node=app.dialog("Go to Line")),
                                     "the field").queryText().getText(0, -1), "999")
            p.key(dialog, "ctrl+a", "2", "5", "0", "Return")
            self.wait_status(app, path, "1:250")
            # The caret is on the screen: its character lies within the text.
            offset = len(numbered_lines(249))
            cx, cy, _, _ = app.character_extents(offset, path)
            ex, ey, ew, eh = app.extents(app.editor(path))
            self.assertTrue(ex <= cx < ex + ew and ey <= cy < ey + eh,
                            f"caret at {cx},{cy}, text at {ex},{ey} {ew}x{eh}")
            # Typed text goes to the start of that line.
            p.key(frame, "x")
            app.wait_for(lambda: app.document_text(path).splitlines()[249], "xline 250",
                         "the typed x at the line's start")
            p.key(frame, "ctrl+z")
            self.wait_status(app, path, "Unchanged")
            p.quit(frame)

    def test_line_named_on_the_command_line(self):
        # arguments (the file's name stands for its path), status shown
        cases = {"+N before the file": (["+120", "FILE"], "1:120"),
                 "FILE:N": (["FILE:7"], "1:7")}
        for name, (args, status) in cases.items():
            with self.subTest(name), session.program() as p:
                path = p.write_file(os.path.join(p.cwd, "lines.txt"), numbered_lines(200))
                args = [a.replace("FILE", path) for a in args]
                app, frame = p.start_frame(*args, settings="[General]\n")
                app.wait_for(app.document_titles, [path], "the document window")
                self.wait_status(app, path, status)
                p.quit(frame)

    def test_reopen_from_the_file_menu(self):
        with session.program() as p:
            kept = p.write_file(os.path.join(p.cwd, "R&D notes.txt"), b"kept\n")
            gone = os.path.join(p.cwd, "gone.txt")
            app, frame = p.start_frame(settings=f"[General]\n[Recent]\nFile1={kept}\nFile2={gone}\n")
            p.key(frame, "alt+f")
            app.wait_for(lambda: app.menu_open("File"), True, "the File menu")
            self.assertEqual(app.menu("File", "Reopen"), [MenuItem(f"1 {kept}", True, False),
                                                          MenuItem(f"2 {gone}", True, False)])
            # The name's "&" is no access key: 1 opens the first entry.
            p.key(frame, "r", "1")
            app.wait_for(app.tab_captions, ["R&D notes.txt"], "the reopened file")

            p.key(frame, "alt+f", "r", "2")
            expected = MessageBox("Error:", f'The file "{gone}" has not been found.', ["OK"])
            app.wait_for(app.message_box, expected, "the message about the missing file")
            p.key(p.wait_window("Error:", other_than=(frame,)), "Return")
            app.wait_for(app.message_boxes, [], "the message to go")
            p.key(frame, "alt+f")
            app.wait_for(lambda: app.menu("File", "Reopen"), [MenuItem(f"1 {kept}", True, False)],
                         "the missing file off the list")
            p.key(frame, "Escape", "Escape")
            p.quit(frame)
            with open(os.path.join(p.cwd, "Quillnote.ini")) as f:
                self.assertEqual(ini_section(f.read(), "Recent"), {"File1": kept, "File2": ""})


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    DRAG_SOURCE = sys.argv.pop(1)
    unittest.main()
