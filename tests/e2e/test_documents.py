"""Documents in the real program, read as a screen reader reads them: the tabs of the tab bar,
the document windows of the MDI area and their status bars.

Usage: test_documents.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import program_from_command_line, share_session  # noqa: E402

UNTITLED = "<Untitled>"
FILE_NAME = "my long name.txt"

share_session(__name__, accessibility=True)


class DocumentsTest(unittest.TestCase):
    def test_documents_at_start_up(self):
        # settings, command line, files to create, expected tab captions and window titles
        # (file names stand for their full path in the working folder), whether the window
        # is laid out right to left
        qt_like = ["-reverse", "-style=fusion", "plain.txt"]
        cases = {
            "a file name split over several arguments is joined": (
                "[General]\n", ["my", "long", "name.txt"], [FILE_NAME], [FILE_NAME],
                [FILE_NAME], False),
            "start with a new document": (
                "[General]\nStartWithNewDoc=1\n", [], [], [UNTITLED], [UNTITLED], False),
            "after -- names like Qt's options are files": (
                "[General]\n", ["--", *qt_like], qt_like, qt_like, qt_like, False),
            "after -- split names are joined too": (
                "[General]\n", ["--", "my", "long", "name.txt"], [FILE_NAME], [FILE_NAME],
                [FILE_NAME], False),
            "Qt's option before -- is Qt's": (
                "[General]\n", ["-reverse", "--", "plain.txt"], qt_like, ["plain.txt"],
                ["plain.txt"], True),
        }
        for name, (settings, args, files, tabs, titles, mirrored) in cases.items():
            with self.subTest(name), session.program() as p:
                for file in files:
                    p.write_file(os.path.join(p.cwd, file), b"hello\r\n")
                app, frame = p.start_frame(*args, settings=settings)
                titles = [t if t == UNTITLED else os.path.join(p.cwd, t) for t in titles]
                app.wait_for(lambda: sorted(app.document_titles()), sorted(titles),
                             "the document windows")
                app.wait_for(app.tab_captions, tabs,
                             "the tab captions")
                for title in titles:
                    app.wait_for(lambda: "Unchanged" in app.status_texts(title), True,
                                 f"'Unchanged' in the status bar of {title!r}")
                x, _, width, _ = app.extents(app.frame())
                file_x, _, _, _ = app.extents(app.menu_item("File"))
                self.assertEqual(file_x > x + width // 2, mirrored,
                                 f"File menu at x={file_x} in a frame at x={x}, {width} wide")
                p.quit(frame)

    def test_ctrl_n_opens_a_tab_per_new_document(self):
        with session.program() as p:
            app, frame = p.start_frame(settings="[General]\n")
            app.wait_for(app.tab_captions, [], "the empty tab bar")
            p.key(frame, "ctrl+n", "ctrl+n", "ctrl+n")
            app.wait_for(app.tab_captions, [UNTITLED] * 3, "three new tabs")
            app.wait_for(app.document_titles, [UNTITLED] * 3, "three new document windows")
            p.quit(frame)

    def test_file_names_are_shown_as_they_are(self):
        # "&" marks no access key and "[*]" is no placeholder: a file name is data. Ta&x.txt
        # must leave Alt+X to File > Exit.
        names = ["R&D notes.txt", "Q&&A.txt", "Ta&x.txt", "draft[*].txt"]
        with session.program() as p:
            paths = [p.write_file(os.path.join(p.cwd, name), b"hello\r\n") for name in names]
            app, frame = p.start_frame(*paths, settings="[General]\n")
            app.wait_for(app.tab_captions, names, "the tabs, named as the files are")
            app.wait_for(lambda: sorted(app.document_titles()), sorted(paths),
                         "the document windows, titled with the paths")
            window_list = [f"{i} {path}" for i, path in enumerate(paths, 1)]
            app.wait_for(lambda: [item.name for item in app.menu("Window")][-len(paths):],
                         window_list, "the Window menu's list of documents")
            last = paths[-1]
            app.wait_for(lambda: "Unchanged" in app.status_texts(last), True, "the last file")
            p.focus_editor(app, frame, last)

            # Alt+D is no key of the R&D tab: what is typed next still goes to the last file.
            p.key(frame, "alt+d", "z")
            typed = app.wait_for(lambda: [path for path in paths
                                          if "z" in app.document_text(path)],
                                 what="the typed letter in a document")
            self.assertEqual(typed, [last])
            p.key(frame, "ctrl+z")
            app.wait_for(lambda: "z" in app.document_text(last), False, "the typing undone")
            p.quit(frame)

    def test_window_list_keys_and_more_windows(self):
        # With twelve documents, Alt+W then 1 brings the first: no later entry shares its
        # access key. The Window menu names nine; More Windows... lists all twelve in a dialog
        # worked with the keyboard, and the one chosen comes to the front.
        names = [f"f{i:02}.txt" for i in range(1, 13)]
        with session.program() as p:
            paths = [p.write_file(os.path.join(p.cwd, name), b"x\n") for name in names]
            app, frame = p.start_frame(*paths, settings="[General]\n")
            app.wait_for(app.tab_captions, names, "twelve tabs")

            def active():
                return [item.name for item in app.menu("Window") if item.checked]

            app.wait_for(active, [f"12 {paths[-1]}"], "the last document active")
            p.key(frame, "alt+w", "1")
            app.wait_for(active, [f"1 {paths[0]}"], "the first document, by Alt+W then 1")
            app.wait_for(lambda: app.menu_open("Window"), False, "the Window menu closed")
            self.assertEqual([item.name for item in app.menu("Window")][-10:],
                             [f"{i} {path}" for i, path in enumerate(paths[:9], 1)]
                             + ["More Windows..."])

            p.key(frame, "alt+w", "m")
            chooser = p.wait_window("Select Window")
            p.key(chooser, "End", "Up", "Return")
            app.wait_for(active, [f"11 {paths[10]}"], "the eleventh document, chosen in the list")
            app.wait_for(lambda: p.session.find_windows("Select Window"), [], "the list closed")
            p.quit(frame)

    def test_name_that_is_not_utf8(self):
        # caf\xe9.txt is a legal name on Linux: it opens from the command line, shows with a
        # replacement mark in its tab and window, saves under its own bytes (never a second
        # file beside it), is listed by the Open dialog, and the Reopen list of the settings
        # file keeps its bytes for the next start.
        with session.program() as p:
            folder = os.fsencode(p.cwd)
            path = folder + b"/caf\xe9.txt"
            with open(path, "wb") as f:
                f.write(b"one\n")
            shown = p.cwd + "/caf\ufffd.txt"
            app, frame = p.start_frame(path, settings="[General]\n")
            app.wait_for(app.tab_captions, ["caf\ufffd.txt"], "the tab, with a replacement mark")
            app.wait_for(app.document_titles, [shown], "the document window's title")
            app.wait_for(lambda: "Unchanged" in app.status_texts(shown), True, "the file loaded")
            self.assertEqual(app.document_text(shown), "one\n")
            p.focus_editor(app, frame, shown)
            p.key(frame, "t", "w", "o", "space")
            app.wait_for(lambda: "Modified" in app.status_texts(shown), True, "the typing")
            p.key(frame, "ctrl+s")
            app.wait_for(lambda: "Unchanged" in app.status_texts(shown), True, "the save")
            with open(path, "rb") as f:
                self.assertEqual(f.read(), b"two one\n")
            self.assertEqual(sorted(os.listdir(folder)), [b"Quillnote.ini", b"caf\xe9.txt"])

            # The Open dialog lists it below Qt's own list, where Return opens it.
            p.key(frame, "ctrl+o")
            dialog = p.wait_window("Open File...")
            app.wait_for(lambda: [item.name for item in app.find_all(
                "ROLE_LIST_ITEM", node=app.dialog("Open File..."), name="caf\ufffd.txt")],
                ["caf\ufffd.txt"], "the name in the Open dialog")
            p.key(dialog, "alt+u", "Down", "Return")
            app.wait_for(app.document_titles, [shown, shown], "the file opened a second time")
            app.wait_for(lambda: p.session.find_windows("Open File..."), [], "the dialog closed")
            p.quit(frame)
            self.assertEqual(sorted(os.listdir(folder)), [b"Quillnote.ini", b"caf\xe9.txt"])
            with open(os.path.join(folder, b"Quillnote.ini"), "rb") as f:
                self.assertIn(b"\nFile1=" + path + b"\n", f.read())

            app, frame = p.start_frame()
            p.key(frame, "alt+f", "r", "1")
            app.wait_for(app.document_titles, [shown], "the file reopened from the Reopen list")
            p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
