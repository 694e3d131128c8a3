"""The document window as a user meets it, with real keys in a real X server: Word Wrap keeps
the vertical scroll bar, a key with Ctrl or Alt that is no command types nothing (AltGr still
types), the keys that switch documents stay out of dialogs, and a document behind the active
one leaves the frame's buttons alone.

Usage: test_keyboard.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import program_from_command_line, share_session  # noqa: E402

FIND = "Find"
PROPERTIES = "Properties"
# The frame's document-switching keys: Qt's MDI area's own and the Window menu's.
SWITCHING_KEYS = ["ctrl+Tab", "ctrl+shift+Tab", "ctrl+F6", "ctrl+shift+F6", "ctrl+F8",
                  "shift+F8"]

share_session(__name__, accessibility=True)


def scroll_bars(app, path):
    """The scroll bars on screen in a document window: "horizontal", "vertical"."""
    shown = []
    for bar in app.find_all("ROLE_SCROLL_BAR", node=app.document_window(path)):
        if app.has_state(bar, "STATE_SHOWING"):
            _, _, width, height = app.extents(bar)
            shown.append("horizontal" if width > height else "vertical")
    return sorted(shown)


def current_tab(app, node=None):
    """The caption of the current tab (Qt marks it focused) of the frame's tab bar or of a
    dialog's pages, as a list."""
    return [t.name for t in app.find_all("ROLE_PAGE_TAB", node=node or app.frame())
            if app.has_state(t, "STATE_FOCUSED")]


def button_enabled(app, hint):
    button = app.one(app.find_all("ROLE_PUSH_BUTTON", node=app.frame(), name=hint),
                     f"button {hint!r}")
    return app.has_state(button, "STATE_ENABLED")


def quit_without_saving(p, frame):
    """Exit, answering No to the question about the one changed document."""
    p.key(frame, "alt+x")
    p.key(p.wait_window("Quillnote 1.0", other_than=(frame,)), "n")
    code = p.wait_exit()
    if code != 0:
        raise AssertionError(f"exit code {code}\n{p.stderr()}")


class KeyboardTest(unittest.TestCase):
    def test_word_wrap_keeps_the_vertical_scroll_bar(self):
        content = ("a line long enough to need the horizontal scroll bar " * 4 + "\n") * 200
        with session.program() as p:
            app, frame, path = p.open_file("long.txt", content)
            app.wait_for(lambda: scroll_bars(app, path), ["horizontal", "vertical"],
                         "both scroll bars")
            for wrapped, bars in ((True, ["vertical"]), (False, ["horizontal", "vertical"])):
                with self.subTest(wrapped=wrapped):
                    app.press(app.menu_item("Edit", "Word Wrap"))
                    app.wait_for(lambda: [i.checked for i in app.menu("Edit")
                                          if i.name == "Word Wrap"], [wrapped],
                                 "the check mark of Word Wrap")
                    app.wait_for(lambda: scroll_bars(app, path), bars, f"the bars {bars}")
            p.quit(frame)

    def test_keys_with_ctrl_or_alt_type_nothing(self):
        keys = ["ctrl+1", "ctrl+semicolon", "ctrl+period", "ctrl+plus", "ctrl+equal",
                "ctrl+comma", "ctrl+apostrophe", "ctrl+space", "alt+q", "ctrl+alt+5"]
        with session.program() as p:
            app, frame, path = p.open_file("plain.txt", "abc\n")
            p.focus_editor(app, frame, path)
            # Typed after the others, the marker shows that they have all arrived.
            p.key(frame, *keys, "z")
            app.wait_for(lambda: app.document_text(path), "zabc\n", "only the marker typed")
            quit_without_saving(p, frame)

    def test_altgr_still_types(self):
        # A German layout: AltGr (ISO_Level3_Shift) with q gives @, with e the euro sign.
        session.x(["setxkbmap", "-layout", "de"])
        try:
            with session.program() as p:
                app, frame, path = p.open_file("plain.txt", "abc\n")
                p.focus_editor(app, frame, path)
                p.key(frame, "ISO_Level3_Shift+q", "ISO_Level3_Shift+e", "z")
                app.wait_for(lambda: app.document_text(path), "@\u20aczabc\n",
                             "the characters of AltGr typed")
                quit_without_saving(p, frame)
        finally:
            session.x(["setxkbmap", "-layout", "us"])

    def open_three(self, p):
        files = []
        for name in ("first.txt", "second.txt", "third.txt"):
            files.append(p.write_file(os.path.join(p.cwd, name), "needle " * 3))
        app, frame = p.start_frame(*files, settings="[General]\n")
        app.wait_for(lambda: sorted(app.document_titles()), sorted(files), "three documents")
        app.wait_for(lambda: current_tab(app), ["third.txt"], "the third document active")
        return app, frame, files

    def test_switching_keys_stay_out_of_the_find_dialog(self):
        with session.program() as p:
            app, frame, files = self.open_three(p)
            p.key(frame, "ctrl+f")
            find = p.wait_window(FIND)
            field = app.wait_for(lambda: app.one(app.find_all("ROLE_TEXT",
                                                              node=app.dialog(FIND)),
                                                 "text field"), what="the Find dialog")
            typed = ""
            for key in SWITCHING_KEYS:
                with self.subTest(key):
                    # The letter after the key shows that the program has had the key.
                    typed += "n"
                    p.key(find, key, "n")
                    app.wait_for(lambda: field.queryText().getText(0, -1), typed,
                                 "the letter in the Find field")
                    self.assertEqual(current_tab(app), ["third.txt"])
            # Find Next searches the document the dialog belongs to, which stays active.
            p.key(find, "ctrl+a", *"needle", "Return")
            app.wait_for(lambda: app.document_selection(files[2]), (0, 6),
                         "the hit in the third document")
            self.assertEqual(current_tab(app), ["third.txt"])
            p.quit(frame)

    def test_switching_keys_stay_out_of_the_properties_dialog(self):
        with session.program() as p:
            app, frame, files = self.open_three(p)
            typed = ""
            for key in SWITCHING_KEYS:
                with self.subTest(key):
                    app.press_without_waiting(app.menu_item("File", "Properties"))
                    properties = p.wait_window(PROPERTIES)
                    app.wait_for(lambda: app.dialog(PROPERTIES), what="the Properties dialog")
                    p.key(properties, key, "Escape")
                    app.wait_for(lambda: [b.name for b in app.message_boxes()], [],
                                 "the dialog to close")
                    # Typed keys still go to the document the dialog was opened from.
                    typed += "x"
                    p.key(frame, "ctrl+End", "x")
                    app.wait_for(lambda: app.document_text(files[2]), "needle " * 3 + typed,
                                 "typing into the third document")
                    self.assertEqual(current_tab(app), ["third.txt"])
            quit_without_saving(p, frame)

    def test_background_document_leaves_the_buttons(self):
        links = "".join(f"see http://example.org/{i} now\n" for i in range(30))
        with session.program() as p:
            app, frame, path = p.open_file("links.txt", links,
                                           settings="[General]\nAutoUrlDetection=1\n")
            p.key(frame, "ctrl+n")
            app.wait_for(lambda: len(app.document_titles()), 2, "the new document")
            p.key(frame, *"typed")
            app.wait_for(lambda: (button_enabled(app, "Save File"), button_enabled(app, "Undo")),
                         (True, True), "Save File and Undo enabled")
            for command in ("Tile Cascade", "Tile Horizontally", "Tile Vertically"):
                with self.subTest(command):
                    app.press(app.menu_item("Window", command))
                    # Caret moves in the new document, each shown in its status bar, let the
                    # program paint and mark the links of the other one meanwhile.
                    # A narrow window leaves some panels out, never these two.
                    for key, column in (("Left", "5:1"), ("Right", "6:1")) * 2:
                        p.key(frame, key)
                        app.wait_for(lambda: column in app.status_texts("<Untitled>"), True,
                                     f"the caret at {column}")
                    self.assertTrue(button_enabled(app, "Save File"))
                    self.assertTrue(button_enabled(app, "Undo"))
                    self.assertIn("Modified", app.status_texts("<Untitled>"))
            quit_without_saving(p, frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
