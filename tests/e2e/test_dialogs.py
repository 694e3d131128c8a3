"""The program's dialogs driven with real keys: Find with Search Again up to the end of the
document, the file's Properties, and Preferences written to the settings file.

Usage: test_dialogs.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import MessageBox  # noqa: E402
from harness import (ini_section, program_from_command_line, read_text,  # noqa: E402
                     SETTINGS_FILE, share_session, wait_until)

UNTITLED = "<Untitled>"
FIND = "Find"
PROPERTIES = "Properties"
PREFERENCES = "Preferences"
NOT_FOUND = MessageBox("Typed text not found.",
                       "Quillnote reached the end of the document.\n"
                       "Do you want to continue searching at the beginning?",
                       ["OK", "Cancel"])

share_session(__name__, accessibility=True)


def controls(app, dialog):
    """The labels, fields, check boxes and buttons of a dialog as (role, name), in the
    order of the tree."""
    return [(n.getRoleName(), n.name) for n in app.find_all(
        "ROLE_LABEL", "ROLE_TEXT", "ROLE_CHECK_BOX", "ROLE_PUSH_BUTTON", node=dialog)]


def showing_labels(app, node):
    return [n.name for n in app.find_all("ROLE_LABEL", node=node)
            if app.has_state(n, "STATE_SHOWING")]


def after(texts, caption):
    """The text that follows caption (a value after its caption label)."""
    return texts[texts.index(caption) + 1] if caption in texts[:-1] else None


class DialogsTest(unittest.TestCase):
    def wait_dialogs_gone(self, app, what):
        app.wait_for(lambda: [b.name for b in app.message_boxes()], [], what)

    def wait_hit(self, app, path, selection, caret, what):
        """Waits until the editor selects `selection` (start, end) and the status bar shows
        its length and `caret` (column:line of its start)."""
        length = f"{selection[1] - selection[0]} Char/s Selected"
        app.wait_for(lambda: (app.document_selection(path), app.status_texts(path)[0],
                              app.status_texts(path)[3]),
                     (selection, length, caret), what)

    def test_find_next_then_search_again_to_the_end(self):
        with session.program() as p:
            app, frame, path = p.open_file("colours.txt", "red green blue\ngreen again\n")
            p.key(frame, "ctrl+f")
            find = p.wait_window(FIND)
            dialog = app.wait_for(lambda: app.dialog(FIND), what="the Find dialog")
            self.assertEqual(controls(app, dialog), [
                ("label", "Find what:"), ("text", "Find what:"), ("check box", "Match case"),
                ("check box", "Whole word"), ("push button", "Find Next"),
                ("push button", "Cancel")])

            # Find Next is the default button.
            p.key(find, *"green", "Return")
            self.wait_hit(app, path, (4, 9), "5:1", "the first 'green' to be selected")
            with self.subTest("a hit puts the focus in the document"):
                app.wait_for(lambda: app.has_state(app.editor(path), "STATE_FOCUSED"), True,
                             "the editor to have the keyboard focus after the hit")

            p.key(frame, "F3")
            self.wait_hit(app, path, (15, 20), "1:2", "the 'green' on line 2 to be selected")

            p.key(frame, "F3")
            box = p.wait_window(NOT_FOUND.caption)
            app.wait_for(lambda: app.message_box(NOT_FOUND.caption), NOT_FOUND,
                         "the end-of-document question")
            p.key(box, "Escape")
            # Cancel closes the Find dialog as well.
            self.wait_dialogs_gone(app, "the question and the Find dialog to close")
            self.assertEqual(session.find_windows(FIND), [])
            self.wait_hit(app, path, (15, 20), "1:2", "the selection to stay on line 2")
            p.quit(frame)

    def test_properties_from_the_file_menu(self):
        content = b"0123456789\n" * 112 + b"x\n"
        self.assertEqual(len(content), 1234)
        with session.program() as p:
            app, frame, path = p.open_file("sized.txt", content)
            p.key(frame, "alt+f")
            app.wait_for(lambda: app.menu_open("File"), True, "the File menu to open")
            p.key(frame, "t")
            properties = p.wait_window(PROPERTIES)
            dialog = app.wait_for(lambda: app.dialog(PROPERTIES), what="the Properties dialog")
            # The values are filled in once the dialog is up.
            app.wait_for(lambda: [after(showing_labels(app, dialog), caption)
                                  for caption in ("Path:", "Size:")],
                         [path, "1.234 Bytes."], "the path and size of the file")
            p.key(properties, "Escape")
            self.wait_dialogs_gone(app, "the Properties dialog to close")
            self.assertEqual(session.find_windows(PROPERTIES), [])
            p.quit(frame)

    def open_preferences(self, p):
        """Starts the program and opens Preferences with Ctrl+P; returns the tree, the frame's
        window, the dialog's window and the dialog, once it is active."""
        app, frame = p.start_frame(settings="[General]\n")
        p.key(frame, "ctrl+p")
        preferences = p.wait_window(PREFERENCES)
        dialog = app.wait_for(lambda: app.dialog(PREFERENCES), what="the Preferences dialog")
        # The dialog takes its values from the settings when it becomes active.
        app.wait_for(lambda: app.has_state(dialog, "STATE_ACTIVE"), True,
                     "the Preferences dialog to be active")
        return app, frame, preferences, dialog

    def test_preferences_start_with_a_new_document(self):
        with session.program() as p:
            settings = os.path.join(p.cwd, SETTINGS_FILE)
            app, frame, preferences, dialog = self.open_preferences(p)
            ok, cancel = (app.one(app.find_all("ROLE_PUSH_BUTTON", node=dialog, name=name),
                                  f"button {name!r}") for name in ("Ok", "Cancel"))
            self.assertEqual([t.name for t in app.find_all("ROLE_PAGE_TAB", node=dialog)],
                             ["Associations", "General", "Editor"])
            self.assertFalse(app.has_state(ok, "STATE_ENABLED"))
            app.wait_for(lambda: app.has_state(cancel, "STATE_FOCUSED"), True,
                         "Cancel to have the focus")

            # From Cancel, Tab goes to the page tabs; Right turns to "General", whose first
            # control is the check box.
            p.key(preferences, "Tab", "Right")
            start_new = app.one(app.find_all("ROLE_CHECK_BOX", node=dialog,
                                             name="Start with a new document;"),
                                "check box 'Start with a new document;'")
            app.wait_for(lambda: app.has_state(start_new, "STATE_SHOWING"), True,
                         "the General page")
            p.key(preferences, "Tab")
            app.wait_for(lambda: app.has_state(start_new, "STATE_FOCUSED"), True,
                         "the check box to have the focus")
            self.assertFalse(app.has_state(start_new, "STATE_CHECKED"))
            p.key(preferences, "space")
            app.wait_for(lambda: [app.has_state(start_new, "STATE_CHECKED"),
                                  app.has_state(ok, "STATE_ENABLED")],
                         [True, True], "the box ticked and Ok enabled")

            p.key(preferences, "alt+o")
            self.wait_dialogs_gone(app, "the Preferences dialog to close")
            wait_until(lambda: ini_section(read_text(settings), "General").get("StartWithNewDoc")
                       == "1", 30, "StartWithNewDoc=1 in the settings file",
                       lambda: f"\nsettings file:\n{read_text(settings)}")
            p.quit(frame)

            app, frame = p.start_frame()
            app.wait_for(app.document_titles, [UNTITLED], "one new document")
            self.assertEqual(app.tab_captions(), [UNTITLED])
            p.quit(frame)

    def test_tab_leaves_the_filter_boxes(self):
        open_name, save_name = 'File "Open" Filter:', 'File "Save As..." Filter:'
        with session.program() as p:
            settings = os.path.join(p.cwd, SETTINGS_FILE)
            app, frame, preferences, dialog = self.open_preferences(p)
            open_filter, save_filter = (app.one(app.find_all("ROLE_TEXT", node=dialog, name=name),
                                                f"filter box {name!r}")
                                        for name in (open_name, save_name))
            before = [box.queryText().getText(0, -1) for box in (open_filter, save_filter)]
            ok = app.one(app.find_all("ROLE_PUSH_BUTTON", node=dialog, name="Ok"), "button 'Ok'")

            def focused():
                return [name for name, box in ((open_name, open_filter),
                                               (save_name, save_filter))
                        if app.has_state(box, "STATE_FOCUSED")]

            # From Cancel, Tab goes to the page tabs, then into the first filter box.
            p.key(preferences, "Tab", "Tab")
            app.wait_for(focused, [open_name], "the Open filter to have the focus")
            p.key(preferences, "Tab")
            app.wait_for(focused, [save_name], "Tab to move on to the Save filter")
            p.key(preferences, "shift+Tab")
            app.wait_for(focused, [open_name], "Shift+Tab to go back to the Open filter")
            self.assertEqual([box.queryText().getText(0, -1) for box in (open_filter, save_filter)],
                             before)
            self.assertFalse(app.has_state(ok, "STATE_ENABLED"))

            p.key(preferences, "Escape")
            self.wait_dialogs_gone(app, "the Preferences dialog to close")
            self.assertEqual(read_text(settings), "[General]\n")
            p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
