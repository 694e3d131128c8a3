"""What a screen reader reads of the real program, through AT-SPI: which document window is
the active one and holds the focus, the document's pop-up menu while it is open (and what its
Delete does in a read-only document), a text with a NUL character in it, and the tab strip's
scroll buttons, which show and can be pressed only while the tabs do not fit.

Usage: test_accessibility.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import program_from_command_line, share_session  # noqa: E402

share_session(__name__, accessibility=True)


class AccessibilityTest(unittest.TestCase):
    def states(self, app, node):
        return {name for name in ("STATE_ACTIVE", "STATE_FOCUSED", "STATE_SHOWING",
                                  "STATE_ENABLED") if app.has_state(node, name)}

    def window_states(self, app):
        """Each document window's title with its active and focused states."""
        return {w.name: self.states(app, w) & {"STATE_ACTIVE", "STATE_FOCUSED"}
                for w in app.document_windows()}

    def open_typing(self, p, name, content):
        """The program on a new file, its keys going to the text: (app, frame, path)."""
        app, frame, path = p.open_file(name, content)
        p.focus_editor(app, frame, path)
        return app, frame, path

    def open_popup(self, p, app, frame, path):
        """A right click on the text: the pop-up menu, once a screen reader finds it."""
        x, y, width, height = app.extents(app.editor(path))
        p.click(frame, x + width // 2, y + height // 2, button=3)
        return app.wait_for(app.popup_menu, what="the pop-up menu")

    def test_the_active_document_window_is_read_so(self):
        with session.program() as p:
            first = p.write_file(os.path.join(p.cwd, "first.txt"), b"first\n")
            second = p.write_file(os.path.join(p.cwd, "second.txt"), b"second\n")
            app, frame = p.start_frame(first, second, settings="[General]\n")
            app.wait_for(lambda: len(app.document_windows()), 2, "both document windows")
            active = app.wait_for(
                lambda: [w.name for w in app.document_windows()
                         if app.has_state(w, "STATE_ACTIVE")] or None,
                what="an active document window")
            self.assertEqual(len(active), 1)
            p.focus_editor(app, frame, active[0])
            other = first if active[0] == second else second
            app.wait_for(lambda: self.window_states(app),
                         {active[0]: {"STATE_ACTIVE", "STATE_FOCUSED"}, other: set()},
                         "the active window active and focused, the other neither")
            # Window > Next
            p.key(frame, "shift+F8")
            app.wait_for(lambda: self.window_states(app),
                         {other: {"STATE_ACTIVE", "STATE_FOCUSED"}, active[0]: set()},
                         "the other window active and focused")
            p.quit(frame)

    def test_the_popup_menu_is_read_and_works(self):
        with session.program() as p:
            app, frame, path = self.open_typing(p, "popup.txt", b"some text\n")
            menu = self.open_popup(p, app, frame, path)
            self.assertEqual([i.name for i in app.children(menu) if i.name],
                             ["Close...", "Properties", "Undo", "Cut", "Copy", "Paste",
                              "Delete", "Select All"])
            # Coming up from the menu leads back to where going down found it.
            index = menu.getIndexInParent()
            self.assertTrue(app.has_role(app.accessible.getChildAtIndex(index),
                                         "ROLE_POPUP_MENU"))
            # The menu has the keyboard: Se&lect All.
            session.x(["xdotool", "key", "l"])
            app.wait_for(lambda: app.document_selection(path), (0, 10), "all the text selected")
            app.wait_for(lambda: [m.name for m in app.children(app.accessible)
                                  if app.has_role(m, "ROLE_POPUP_MENU")], [],
                         "the pop-up menu gone")
            p.quit(frame)

    def test_popup_delete_in_a_read_only_document_keeps_the_selection(self):
        with session.program() as p:
            app, frame, path = self.open_typing(p, "readonly.txt", b"keep this text\n")
            p.key(frame, "alt+e", "o")
            app.wait_for(lambda: [i.checked for i in app.menu("Edit") if i.name == "Read Only"],
                         [True], "Read Only on")
            p.key(frame, "ctrl+Home", *["shift+Right"] * 5)
            app.wait_for(lambda: app.status_texts(path)[0], "5 Char/s Selected", "5 selected")
            # The pop-up's items are set as it closes: the second time Delete is enabled.
            self.open_popup(p, app, frame, path)
            p.key(frame, "Escape")
            menu = self.open_popup(p, app, frame, path)
            delete = app.one([i for i in app.children(menu) if i.name == "Delete"], "Delete")
            self.assertIn("STATE_ENABLED", self.states(app, delete))
            # The menu has the keyboard: &Delete.
            session.x(["xdotool", "key", "d"])
            app.wait_for(lambda: app.has_state(menu, "STATE_SHOWING"), False,
                         "the pop-up menu to close")
            self.assertEqual(app.document_text(path), "keep this text\n")
            self.assertEqual(app.document_selection(path), (0, 5))
            self.assertEqual(app.status_texts(path)[0], "5 Char/s Selected")
            p.quit(frame)

    def test_a_text_with_a_nul_is_read_whole(self):
        with session.program() as p:
            app, frame, path = p.open_file("nul.txt", b"before\x00after\nline 2\n")
            app.wait_for(lambda: app.message_box().caption, "Warning:", "the binary note")
            p.key(p.wait_window("Warning:", other_than=(frame,)), "Return")
            app.wait_for(app.message_boxes, [], "the note to go")
            app.wait_for(lambda: app.document_text(path), "before\u2400after\nline 2\n",
                         "the whole text, the NUL as its sign")
            p.quit(frame)

    def test_tab_scroll_buttons_show_only_when_the_tabs_do_not_fit(self):
        with session.program() as p:
            app, frame, path = p.open_file("tabs.txt", b"tabs\n")

            def buttons():
                strip = app.one(app.find_all("ROLE_PAGE_TAB_LIST", node=app.frame()),
                                "the tab strip")
                return {b.name: self.states(app, b) & {"STATE_SHOWING", "STATE_ENABLED"}
                        for b in app.children(strip) if app.has_role(b, "ROLE_PUSH_BUTTON")}

            self.assertEqual(buttons(), {"Scroll Left": set(), "Scroll Right": set()})
            p.key(frame, *["ctrl+n"] * 20)
            app.wait_for(lambda: len(app.tab_captions()), 21, "21 tabs")
            # The new tab, the last, is the current one: only Scroll Left leads anywhere.
            app.wait_for(buttons, {"Scroll Left": {"STATE_SHOWING", "STATE_ENABLED"},
                                   "Scroll Right": {"STATE_SHOWING"}},
                         "the scroll buttons shown")
            p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
