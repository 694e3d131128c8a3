"""Every key of the menus in the real program, with real keys in a real X server: each one
reaches its command with one, two and three documents open, and no key is bound twice (Qt's
"Ambiguous shortcut overload" would leave it doing nothing).

The keys are not copied here: the program, started with QUILLNOTE_TRACE_COMMANDS, prints
every menu item it builds (frame menus, document menus, the pop-up) with its key, and every
command as it runs. The test presses each key and waits for the command's line. The keys of
plain editing (cut, copy, paste, select all, undo) belong to the editing control, which does
the same as the command; for them the test waits for the effect instead.

Usage: test_shortcuts.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest
from collections import defaultdict, namedtuple

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import HarnessError, program_from_command_line, share_session, wait_until  # noqa: E402

CAPTION = "Quillnote 1.0"
TRACE = {"QUILLNOTE_TRACE_COMMANDS": "1"}

NEW = "MainMenu_Datei_Neu"
CLOSE = "MainMenu_Datei_Schliessen"
EXIT = "MainMenu_Datei_Beenden"
UNDO = "MainMenu_Bearbeiten_Rueckgaengig"
CUT = "MainMenu_Bearbeiten_Ausschneiden"
COPY = "MainMenu_Bearbeiten_Kopieren"

# What a command needs before its key can work (it is disabled otherwise): keys typed at the
# end of the active document.
TYPED = ["ctrl+End", "x"]
SELECTION = ["ctrl+End", "a", "b", "shift+Left"]
PREPARE = {
    "MainMenu_Datei_Speichern": TYPED,
    UNDO: TYPED,
    "MainMenu_Bearbeiten_Wiederherstellen": TYPED + ["ctrl+z"],
    CUT: SELECTION,
    COPY: ["ctrl+End", "k", "shift+Left"],
    "MainMenu_Bearbeiten_Loeschen": SELECTION,
    "MainMenu_Markierung_InGrobuchstabenUmwandeln": SELECTION,
    "MainMenu_Markierung_InKleinbuchstabenUmwandeln": SELECTION,
    "MainMenu_Markierung_AllesMarkieren": ["ctrl+End"],
    "MainMenu_Bearbeiten_Einfuegen": ["ctrl+End"],
}

# The window a command opens, closed again with Escape.
DIALOGS = {
    "MainMenu_Datei_Oeffnen": "Open File...",
    "MainMenu_Datei_SpeichernUnter": "Save as...",
    "MainMenu_Optionen_EinstellungenKonfigurieren": "Preferences",
    "MainMenu_Suchen_Suchen": "Find",
    "MainMenu_Suchen_Weitersuchen": "Find",  # nothing to search for yet: it asks for it
    "MainMenu_Suchen_GotoLine": "Go to Line",
    "MainMenu_Suchen_Zuruecksuchen": "Find",  # nothing to search for yet: it asks for it
    "MainMenu_Suchen_Ersetzen": "Replace",
}

Item = namedtuple("Item", "menu_name menu item caption key")

share_session(__name__, accessibility=True)


def xdotool_key(key):
    """xdotool's name for a key as Qt writes it: "Ctrl+Shift+Z" -> "ctrl+shift+z", "Ctrl++"
    -> "ctrl+plus"."""
    modifiers = {"Ctrl": "ctrl", "Shift": "shift", "Alt": "alt", "Meta": "super"}
    keys = {"Del": "Delete", "Ins": "Insert", "Esc": "Escape", "PgUp": "Prior",
            "PgDown": "Next", "+": "plus", "=": "equal", "-": "minus"}
    # "Ctrl++" is Ctrl with the plus key.
    if key.endswith("++"):
        held, last = key[:-2].split("+"), "+"
    else:
        *held, last = key.split("+")
    last = keys.get(last, last.lower() if len(last) == 1 else last)
    return "+".join([modifiers[m] for m in held] + [last])


class Trace:
    """What the program printed on stderr."""

    def __init__(self, p):
        self.p = p

    def _lines(self):
        return [line.split("\t") for line in self.p.stderr().splitlines() if "\t" in line]

    def commands(self):
        return [fields[1] for fields in self._lines() if fields[0] == "command"]

    def items(self):
        return [Item(*fields[1:]) for fields in self._lines()
                if fields[0] == "menu-item" and len(fields) == 6]


def clipboard():
    """The text of the X clipboard, as another program pastes it."""
    return session.x(["xclip", "-o", "-selection", "clipboard"], check=False)


def control_effects(app, path, text):
    """For the commands whose keys the editing control keeps: a check that the key did what
    the command does, given the text before the key (a letter at its end selected)."""
    return {
        "MainMenu_Markierung_AllesMarkieren":
            lambda: app.document_selection(path) == (0, len(text)),
        CUT: lambda: app.document_text(path) == text[:-1] and clipboard() == text[-1],
        COPY: lambda: clipboard() == text[-1],
        "MainMenu_Bearbeiten_Einfuegen": lambda: len(app.document_text(path)) > len(text),
        UNDO: lambda: len(app.document_text(path)) < len(text),
    }


CONTROL_KEYS = set(control_effects(None, None, None))


class ShortcutsTest(unittest.TestCase):
    def start(self, p, documents):
        """Opens as many files; the last one is active."""
        files = [p.write_file(os.path.join(p.cwd, f"file{i}.txt"), f"file {i}\n")
                 for i in range(1, documents + 1)]
        app, frame = p.start_frame(*files, settings="[General]\n", extra_env=TRACE)
        app.wait_for(lambda: sorted(app.document_titles()), files, f"{documents} documents")
        p.focus_editor(app, frame, files[-1])
        return app, frame

    def wait_documents(self, app, count):
        app.wait_for(lambda: len(app.document_titles()), count, f"{count} documents")

    def wait_enabled(self, app, item):
        """Waits until the menu bar's item is enabled."""
        def enabled():
            return any(i.name == item.caption and i.enabled for i in app.menu(item.menu))
        app.wait_for(enabled, True, f"{item.menu} > {item.caption} to be enabled")

    def active_file(self, p, app):
        """The file of the active document: its tab is the current one (Qt marks it
        focused)."""
        tabs = [t.name for t in app.find_all("ROLE_PAGE_TAB", node=app.frame())
                if app.has_state(t, "STATE_FOCUSED")]
        return os.path.join(p.cwd, app.one(tabs, "current tab"))

    def press(self, p, app, frame, trace, key, items):
        """Prepares what the key's commands need, presses the key in the active document and
        waits until it has run one of them (and only one) or, for a key of the editing
        control, done what the command does; then undoes what the command opened."""
        names = {item.item for item in items}
        documents = len(app.document_titles())
        if CLOSE in names:
            # A document of its own to close, which asks nothing.
            p.key(frame, "ctrl+n")
            self.wait_documents(app, documents + 1)
        for item in items:
            if item.item in PREPARE:
                p.key(frame, *PREPARE[item.item])
                self.wait_enabled(app, item)
        effect = None
        if names & CONTROL_KEYS:
            path = self.active_file(p, app)
            text = app.document_text(path)
            effects = control_effects(app, path, text)
            effect = next(effects[name] for name in names if name in effects)
        before = len(trace.commands())
        p.key(frame, xdotool_key(key))

        def done():
            ran = trace.commands()[before:]
            if ran:
                return ran
            return ["by the control"] if effect and effect() else None

        try:
            ran = wait_until(done, 15, f"{key} to run one of {sorted(names)}")
        except HarnessError as error:
            self.fail(f"{key} reached none of its commands: {error}")
        if ran != ["by the control"]:
            self.assertEqual(len(ran), 1, f"{key} ran {ran}")
            self.assertIn(ran[0], names, f"{key} ran {ran[0]}")
        self.clean_up(p, app, frame, ran[0], documents)

    def clean_up(self, p, app, frame, name, documents):
        if name == NEW:
            self.wait_documents(app, documents + 1)
            p.key(frame, "ctrl+shift+o")
            self.wait_documents(app, documents)
        elif name == CLOSE:
            self.wait_documents(app, documents)
        elif name in DIALOGS:
            title = DIALOGS[name]
            dialog = p.wait_window(title, other_than=(frame,))
            p.key(dialog, "Escape")
            wait_until(lambda: dialog not in session.find_windows(title), 15,
                       f"the window {title!r} to close")
        elif name == EXIT:
            self.answer_no_until_the_end(p, frame)

    def answer_no_until_the_end(self, p, frame):
        """The documents were changed: the frame asks about each before it goes."""
        while p.running():
            try:
                box = p.wait_window(CAPTION, other_than=(frame,), timeout=5)
                p.key(box, "n")
                wait_until(lambda: box not in session.find_windows(CAPTION), 15,
                           "the question to close")
            except HarnessError:
                continue
        self.assertEqual(p.wait_exit(), 0, p.stderr())

    def press_keys(self, documents, choose):
        """One start with that many documents open: presses each key that choose(key,
        bound) picks from those the menus bind (Exit's last: it ends the program), and
        checks that none was bound twice. Returns the keys bound, each to its items."""
        bound = defaultdict(list)
        with self.subTest(documents=documents), session.program() as p:
            app, frame = self.start(p, documents)
            trace = Trace(p)
            for item in trace.items():
                for key in filter(None, item.key.split("; ")):
                    bound[key].append(item)
            self.assertTrue(bound, "the program printed no menu items\n" + p.stderr())
            keys = [key for key in bound if choose(key, bound)]
            for key in sorted(keys, key=lambda k: (EXIT in {i.item for i in bound[k]}, k)):
                with self.subTest(key=key):
                    self.press(p, app, frame, trace, key, bound[key])
            self.assertFalse(p.running(), "Exit has no key")
            self.assertEqual([line for line in p.stderr().splitlines()
                              if "Ambiguous shortcut overload" in line], [])
        return bound

    def test_every_key_of_the_menus_reaches_its_command(self):
        def exit_keys(bound):
            return sorted(key for key, items in bound.items()
                          if EXIT in {i.item for i in items})

        for documents in (1, 2, 3):
            # Exit has more than one key: the first ends this start, each other one a start
            # of its own.
            bound = self.press_keys(documents,
                                    lambda key, bound: key not in exit_keys(bound)[1:])
            for exit_key in exit_keys(bound)[1:]:
                self.press_keys(documents, lambda key, bound, only=exit_key: key == only)

if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
