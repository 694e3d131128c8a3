"""The toolbar layout of the real program: restored from the settings file at start-up,
written back at exit and restored again, as a user sees it on screen and a screen reader
reads it.

Usage: test_toolbars.py PATH-TO-quillnote [unittest options]
"""

import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (ini_section, program_from_command_line, SETTINGS_FILE,  # noqa: E402
                     share_session)

SEARCH = "Search"
FRAME = "Quillnote 1.0"
# The size of the harness's screen.
SCREEN = (1280, 1024)
FLOAT_AT = (700, 500)
# A floating toolbar may be moved a little by the window manager, never far.
FLOAT_SLACK = 30
EDIT_BUTTONS = ["Undo", "Redo", "Cut to Clipboard", "Copy to Clipboard",
                "Paste from Clipboard", "Delete selection"]
OPTIONS_BUTTONS = ["Preferences", "About..."]
# The caption "&Options Toolbar " as a screen reader reads it, without the mnemonic.
OPTIONS_MENU_ITEM = "Options Toolbar "

LAYOUT = f"""[General]
[ToolbarPositionToolbar_Edit]
Rev=3
Visible=1
DockedTo=DockLeft
DockRow=0
DockPos=0
[ToolbarPositionToolbar_Search]
Rev=3
Visible=1
DockedTo=+
LastDock=DockTop
FloatLeft={FLOAT_AT[0]}
FloatTop={FLOAT_AT[1]}
[ToolbarPositionToolbar_Options]
Rev=3
Visible=0
[ToolbarPositionMainMenu981]
Rev=3
Visible=1
DockedTo=DockBottom
DockRow=0
DockPos=0
"""

# What the layout above looks like once it is on screen.
EXPECTED = {
    "Search floats as its own window near its saved place": True,
    "Search stands above the frame": True,
    "menu bar below every toolbar, at the frame's bottom": True,
    "Edit buttons one above the other": EDIT_BUTTONS,
    "Edit toolbar at the frame's left edge": True,
    "Options toolbar checked in the View menu": False,
    "Options buttons showing": [],
}

share_session(__name__, accessibility=True)



def window_position(wid):
    out = session.x(["xdotool", "getwindowgeometry", str(wid)])
    match = re.search(r"Position: (-?\d+),(-?\d+)", out)
    return (int(match.group(1)), int(match.group(2))) if match else None


class Layout:
    """Reads where the toolbars of a running program are."""

    def __init__(self, app):
        self.app = app

    def showing(self, node):
        return self.app.has_state(node, "STATE_SHOWING")

    def toolbar(self, name, parent):
        return self.app.one([c for c in self.app.children(parent)
                             if self.app.has_role(c, "ROLE_TOOL_BAR") and c.name == name],
                            f"tool bar {name!r}")

    def read(self):
        return {
            "Search floats as its own window near its saved place": self.search_floats(),
            "Search stands above the frame": self.search_above_frame(),
            "menu bar below every toolbar, at the frame's bottom": self.menu_bar_at_bottom(),
            "Edit buttons one above the other": self.edit_buttons_stacked(),
            "Edit toolbar at the frame's left edge": self.edit_at_left_edge(),
            "Options toolbar checked in the View menu": self.options_checked(),
            "Options buttons showing": self.options_buttons_showing(),
        }

    def search_floats(self):
        # A floating toolbar is a top-level of the application, not a part of the frame.
        bar = self.toolbar(SEARCH, self.app.accessible)
        x, y, _, _ = self.app.extents(bar)
        wids = session.find_windows(SEARCH)
        if not self.showing(bar) or len(wids) != 1:
            return False
        where = window_position(wids[0])
        return all(abs(a - b) <= FLOAT_SLACK for a, b in zip((x, y) + where, FLOAT_AT * 2))

    def search_above_frame(self):
        # The window manager's stacking list runs from the bottom to the top.
        out = session.x(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False)
        stacking = [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]
        search, frame = session.find_windows(SEARCH), session.find_windows(FRAME)
        if len(search) != 1 or len(frame) != 1:
            return False
        search_id, frame_id = search[0], frame[0]
        return (search_id in stacking and frame_id in stacking
                and stacking.index(search_id) > stacking.index(frame_id))

    def docked_toolbars(self):
        return [c for c in self.app.children(self.app.frame())
                if self.app.has_role(c, "ROLE_TOOL_BAR") and self.showing(c)]

    def menu_bar_at_bottom(self):
        menu_bar = self.app._menu_bar()
        _, menu_y, _, menu_height = self.app.extents(menu_bar)
        _, frame_y, _, frame_height = self.app.extents(self.app.frame())
        # The menu bar sits in a toolbar of its own; the others must all be above it.
        others = [self.app.extents(bar)[1] for bar in self.docked_toolbars()
                  if not self.app.find_all("ROLE_MENU_BAR", node=bar)]
        bottom_gap = frame_y + frame_height - (menu_y + menu_height)
        return bool(others) and all(y < menu_y for y in others) and 0 <= bottom_gap <= 10

    def edit_buttons(self):
        bar = self.toolbar("Edit", self.app.frame())
        return [b for b in self.app.find_all("ROLE_PUSH_BUTTON", node=bar) if self.showing(b)]

    def edit_buttons_stacked(self):
        """The names of the showing Edit buttons while they form one column (same centre,
        each lower than the one before); otherwise how they lie."""
        boxes = [(b.name, self.app.extents(b)) for b in self.edit_buttons()]
        centres = {x + width // 2 for _, (x, _, width, _) in boxes}
        tops = [y for _, (_, y, _, _) in boxes]
        if max(centres, default=0) - min(centres, default=0) <= 2 and tops == sorted(set(tops)):
            return [name for name, _ in boxes]
        return boxes

    def edit_at_left_edge(self):
        bar_x, _, bar_width, bar_height = self.app.extents(self.toolbar("Edit", self.app.frame()))
        frame_x = self.app.extents(self.app.frame())[0]
        return bar_x == frame_x and bar_height > bar_width

    def options_checked(self):
        item = self.app.one([i for i in self.app.menu("View") if i.name == OPTIONS_MENU_ITEM],
                            f"View menu item {OPTIONS_MENU_ITEM!r}")
        return item.checked

    def options_buttons_showing(self):
        return [b.name for b in self.app.find_all("ROLE_PUSH_BUTTON", node=self.app.frame())
                if b.name in OPTIONS_BUTTONS and self.showing(b)]


class ToolbarsTest(unittest.TestCase):
    def start(self, p, settings=None):
        app, frame = p.start_frame(settings=settings)
        app.wait_for(Layout(app).read, EXPECTED, "the toolbars where the settings put them")
        return frame

    def screenshot(self, name):
        folder = tempfile.mkdtemp(prefix="toolbars-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        path = os.path.join(folder, name)
        session.screenshot(path)
        self.assertGreater(os.path.getsize(path), 0)
        keep = os.environ.get("QUILLNOTE_E2E_SCREENSHOTS")
        if keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy(path, keep)

    def test_saved_layout_is_restored_and_survives_a_restart(self):
        with session.program() as p:
            frame = self.start(p, settings=LAYOUT)
            self.screenshot("toolbars.xwd")
            p.quit(frame)

            with open(os.path.join(p.cwd, SETTINGS_FILE), encoding="utf-8") as f:
                text = f.read()
            saved = {name: ini_section(text, "ToolbarPosition" + name)
                     for name in ("Toolbar_Edit", "Toolbar_Search", "Toolbar_Options",
                                  "MainMenu981")}
            self.assertEqual(saved["Toolbar_Edit"].get("DockedTo"), "DockLeft", text)
            self.assertEqual(saved["Toolbar_Search"].get("DockedTo"), "+", text)
            self.assertEqual(saved["Toolbar_Options"].get("Visible"), "0", text)
            self.assertEqual(saved["MainMenu981"].get("DockedTo"), "DockBottom", text)

            frame = self.start(p)
            p.quit(frame)

    def drag(self, frame, start, end, steps=12):
        """Presses the real mouse at start, moves it in steps to end and lets go there."""
        session.activate(frame)
        session.x(["xdotool", "mousemove", "--sync", str(start[0]), str(start[1]),
                   "mousedown", "1"])
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            session.x(["xdotool", "mousemove", "--sync", str(x), str(y)])
        session.x(["xdotool", "mouseup", "1"])

    def test_stored_size_larger_than_the_screen_keeps_the_frame_on_it(self):
        # Settings saved on a larger monitor: the title bar, the menus and every toolbar stay
        # on this screen, and the close stores the size the frame had.
        with session.program() as p:
            app, frame = p.start_frame(settings="[MainWindow]\nWidth=2400\nHeight=1500\n")

            def off_screen():
                extents = session.x(["xprop", "-id", str(frame), "_NET_FRAME_EXTENTS"],
                                    check=False).partition("=")[2]
                left, _, top, _ = map(int, re.findall(r"\d+", extents) or [0, 0, 0, 0])
                x, y, width, height = app.extents(app.frame())
                parts = {"title bar": (x - left, y - top, width + left, top),
                         "menu bar": app.extents(app._menu_bar())}
                for bar in Layout(app).docked_toolbars():
                    parts[bar.name] = app.extents(bar)
                return {name: box for name, box in parts.items()
                        if box[0] < 0 or box[1] < 0 or box[0] + box[2] > SCREEN[0]
                        or box[1] + box[3] > SCREEN[1]}

            app.wait_for(off_screen, {}, "the frame's parts all on the screen")
            _, _, width, height = app.extents(app.frame())
            p.quit(frame)
            with open(os.path.join(p.cwd, SETTINGS_FILE), encoding="utf-8") as f:
                window = ini_section(f.read(), "MainWindow")
            self.assertLessEqual(int(window["Width"]), SCREEN[0], window)
            self.assertLessEqual(int(window["Height"]), SCREEN[1], window)
            self.assertGreaterEqual(int(window["Width"]), width, window)

    def test_toolbars_stand_at_their_offsets_along_the_row(self):
        settings = ("[General]\n"
                    "[ToolbarPositionToolbar_Options]\nRev=3\nDockedTo=DockTop\nDockRow=2\n"
                    "DockPos=100\n"
                    "[ToolbarPositionToolbar_Windows]\nRev=3\nDockedTo=DockTop\nDockRow=2\n"
                    "DockPos=220\n"
                    "[ToolbarPositionToolbar_Edit]\nRev=3\nDockedTo=DockBottom\nDockRow=0\n"
                    "DockPos=30\n")
        offsets = {"Options": 100, "Windows": 220, "Edit": 30, "Search": 0}
        with session.program() as p:
            app, frame = p.start_frame(settings=settings)
            layout = Layout(app)

            def seen():
                frame_x = app.extents(app.frame())[0]
                return {bar.name: app.extents(bar)[0] - frame_x
                        for bar in layout.docked_toolbars() if bar.name in offsets}

            app.wait_for(seen, offsets, "each toolbar at its offset")
            # The room before a toolbar is nothing a screen reader reads: the one tool bar
            # without a name is the tab band.
            unnamed = [bar for bar in layout.docked_toolbars() if not bar.name]
            self.assertEqual(
                [bool(app.find_all("ROLE_PAGE_TAB_LIST", node=bar)) for bar in unnamed], [True])
            p.quit(frame)
            with open(os.path.join(p.cwd, SETTINGS_FILE), encoding="utf-8") as f:
                text = f.read()
            for name, offset in offsets.items():
                self.assertEqual(ini_section(text, "ToolbarPositionToolbar_" + name)["DockPos"],
                                 str(offset), text)

    def test_first_row_fits_at_the_designed_size(self):
        # The rightmost buttons of the first row are on screen, none behind a "»" button.
        wanted = ["Upper Case", "Lower Case", "Unselect All", "Select All..."]
        with session.program() as p:
            app, frame = p.start_frame(settings="[General]\n")
            layout = Layout(app)
            app.wait_for(lambda: [b.name for b in app.find_all("ROLE_PUSH_BUTTON", node=app.frame())
                                  if b.name in wanted and layout.showing(b)],
                         wanted, "every button of the first row on screen")
            p.quit(frame)

    def test_menu_bar_in_the_left_dock(self):
        with session.program() as p:
            app, frame, path = p.open_file("notes.txt", "hello\n")
            menu_bar = Layout(app).toolbar("Menu Bar", app.frame())
            x, y, width, height = app.extents(menu_bar)
            frame_x, frame_y, frame_width, frame_height = app.extents(app.frame())
            # Its handle is at its left end.
            self.drag(frame, (x + 4, y + height // 2), (frame_x + 4, frame_y + frame_height // 2))

            titles = ["File", "Edit", "Search", "Selection", "Insert", "View", "Window", "Help"]

            def column():
                bar = Layout(app).toolbar("Menu Bar", app.frame())
                buttons = [b for b in app.find_all("ROLE_PUSH_BUTTON", node=bar)
                           if b.name in titles and app.has_state(b, "STATE_SHOWING")]
                boxes = [app.extents(b) for b in buttons]
                lefts = {box[0] for box in boxes}
                tops = [box[1] for box in boxes]
                if len(lefts) != 1 or tops != sorted(set(tops)):
                    return boxes
                return [b.name for b in buttons]

            app.wait_for(column, titles, "the menu titles one below the other")
            bar_x, bar_y, bar_width, _ = app.extents(Layout(app).toolbar("Menu Bar", app.frame()))
            self.assertEqual(bar_x, frame_x)
            widest = max(app.extents(b)[2] for b in app.find_all("ROLE_PUSH_BUTTON", node=Layout(
                app).toolbar("Menu Bar", app.frame())) if b.name in titles)
            self.assertLessEqual(bar_width, widest + 8)

            # The tab band stays across the whole frame, above the dock.
            tabs = app.one(app.find_all("ROLE_PAGE_TAB_LIST", node=app.frame(),
                                        prune=lambda n: app.has_role(n, "ROLE_LAYERED_PANE")),
                           "tab bar")
            tabs_x, tabs_y, tabs_width, tabs_height = app.extents(tabs)
            self.assertEqual((tabs_x, tabs_width), (frame_x, frame_width))
            self.assertLess(tabs_y + tabs_height, bar_y + 1)

            # A click on a title opens its menu; Alt and a title's letter do too.
            view = app.one([b for b in app.find_all("ROLE_PUSH_BUTTON", node=Layout(
                app).toolbar("Menu Bar", app.frame())) if b.name == "View"], "title View")
            vx, vy, vw, vh = app.extents(view)
            p.click(frame, vx + vw // 2, vy + vh // 2)
            app.wait_for(lambda: any(i.name == "Preferences" and app.has_state(i, "STATE_SHOWING")
                                     for i in app.find_all("ROLE_MENU_ITEM")), True,
                         "the View menu open beside its title")
            p.key(frame, "Escape")
            app.wait_for(lambda: any(app.has_state(i, "STATE_SHOWING")
                                     for i in app.find_all("ROLE_MENU_ITEM")), False,
                         "the View menu closed")
            p.key(frame, "alt+h")
            app.wait_for(lambda: any(i.name == "About..." and app.has_state(i, "STATE_SHOWING")
                                     for i in app.find_all("ROLE_MENU_ITEM")), True,
                         "Alt+H opening the Help menu")
            p.key(frame, "Escape")
            p.quit(frame)
            with open(os.path.join(p.cwd, SETTINGS_FILE), encoding="utf-8") as f:
                section = ini_section(f.read(), "ToolbarPositionMainMenu981")
            self.assertEqual(section.get("DockedTo"), "DockLeft")

    def test_floating_toolbar_leaves_the_keys_with_the_document(self):
        settings = ("[General]\n[ToolbarPositionToolbar_Selection]\nRev=3\nDockedTo=+\n"
                    "LastDock=DockTop\nFloatLeft=1000\nFloatTop=150\n")
        with session.program() as p:
            app, frame, path = p.open_file("words.txt", "hello world\n", settings=settings)
            p.focus_editor(app, frame, path)
            select_all = app.one([b for b in app.find_all("ROLE_PUSH_BUTTON", node=app.accessible)
                                  if b.name == "Select All..."], "button 'Select All...'")
            app.wait_for(lambda: app.has_state(select_all, "STATE_ENABLED"), True,
                         "Select All to be enabled")
            x, y, width, height = app.extents(select_all)
            self.assertGreater(x, 900, "the Selection toolbar floats at the right")
            p.click(frame, x + width // 2, y + height // 2)
            app.wait_for(lambda: app.document_selection(path), (0, len("hello world\n")),
                         "the whole text selected by the floating button")
            # Typed without making any window active: the keys go where the focus is.
            session.x(["xdotool", "key", "--clearmodifiers", "x", "y", "z"])
            app.wait_for(lambda: app.document_text(path), "xyz", "the typing in the document")
            self.assertEqual(session.active_window(), frame)
            # Quit without keeping the change.
            p.key(frame, "alt+x")
            app.wait_for(lambda: app.message_box().buttons, ["Yes", "No", "Cancel"],
                         "the question about the changes")
            p.key(p.wait_window(FRAME, other_than=(frame,)), "n")
            self.assertEqual(p.wait_exit(), 0, p.stderr())


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
