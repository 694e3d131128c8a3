"""Reads the running program as a screen reader does, through AT-SPI on a private D-Bus.

AccessibilityBus starts, for one XSession, a session bus, the accessibility bus (through
at-spi-bus-launcher) and the AT-SPI registry, in the order in which Qt 6.4 registers with
them; XSession(binary, accessibility=True) does this. Program.accessible() then waits for the
program in the AT-SPI desktop and returns an AccessibleApp that reads what a screen reader
reads: tab captions, document windows, status bar labels, menus, message boxes.

pyatspi (Debian's python3-pyatspi, for /usr/bin/python3) connects once per process and never
again: a test process uses one accessible XSession. Every read goes to the program over D-Bus
(the client-side cache is switched off), so a read is never stale; to wait for a state, poll
with AccessibleApp.wait_for().
"""

import os
import shutil
import subprocess
import warnings
from collections import namedtuple

from harness import (DEFAULT_TIMEOUT, HarnessError, _DIE_WITH_US, _kill_group, _spawn,
                     end_daemon, record_daemon, wait_until)

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"


class AccessibilityBus:
    """The session bus, the accessibility bus and the registry for one X display."""

    def __init__(self, root, display, log):
        self._root = root
        self._display = display
        self._log = log
        self._dbus_pid = None
        self._launcher = None
        self._registry = None
        self._client = None
        self.session_address = None
        self.address = None

    def env(self):
        """The environment of the daemons and of dbus-send."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self._display,
            "HOME": os.path.join(self._root, "a11y-home"),
            "LANG": "C.UTF-8",
            # The accessibility bus puts its socket here.
            "XDG_RUNTIME_DIR": os.path.join(self._root, "a11y-runtime"),
        }
        if self.session_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.session_address
        return env

    def program_env(self):
        """What a program needs to register: the session bus, and never AT_SPI_BUS_ADDRESS
        (with it, Qt 6.4 does not register at all)."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.session_address,
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def start(self):
        for tool in ("dbus-daemon", "dbus-send", BUS_LAUNCHER, REGISTRY):
            if not shutil.which(tool):
                raise HarnessError(f"{tool} not found: install dbus-daemon, dbus-bin and "
                                   "at-spi2-core")
        os.mkdir(self.env()["HOME"])
        os.mkdir(self.env()["XDG_RUNTIME_DIR"], 0o700)
        self._start_session_bus()
        self._launcher = _spawn(_DIE_WITH_US + [BUS_LAUNCHER, "--launch-immediately"],
                                env=self.env(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=self._log("a11y-launcher"))
        # Asking org.a11y.Bus before it has an owner would have the bus start a second one.
        self._wait_for_owner(self.session_address, "org.a11y.Bus", self._launcher,
                             "a11y-launcher")
        reply = self._send(self.session_address, "org.a11y.Bus", "/org/a11y/bus",
                           "org.a11y.Bus.GetAddress")
        self.address = reply.strip()
        if not self.address:
            raise HarnessError("org.a11y.Bus.GetAddress gave no address"
                               + self._details(self._launcher, "a11y-launcher"))
        self._send(self.session_address, "org.a11y.Bus", "/org/a11y/bus",
                   "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                   "string:IsEnabled", "variant:boolean:true")
        env = self.env()
        env["AT_SPI_BUS_ADDRESS"] = self.address
        self._registry = _spawn(_DIE_WITH_US + [REGISTRY], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=self._log("a11y-registry"))
        self._wait_for_owner(self.address, "org.a11y.atspi.Registry", self._registry,
                             "a11y-registry")

    def _start_session_bus(self):
        # The socket goes into the session's folder, which is removed in any case.
        folder = os.path.join(self._root, "dbus")
        os.mkdir(folder, 0o700)
        try:
            done = subprocess.run(
                ["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1",
                 f"--address=unix:dir={folder}"],
                env=self.env(), stdin=subprocess.DEVNULL, capture_output=True, text=True,
                timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"dbus-daemon did not start within {DEFAULT_TIMEOUT:g} s")
        lines = done.stdout.split()
        if done.returncode != 0 or len(lines) != 2 or not lines[1].isdigit():
            raise HarnessError(f"dbus-daemon failed ({done.returncode}): {done.stdout}"
                               f"{done.stderr}")
        self.session_address, self._dbus_pid = lines[0], int(lines[1])
        record_daemon(self._root, self._dbus_pid)

    def _send(self, bus, dest, path, method, *args):
        argv = ["dbus-send", f"--bus={bus}", "--print-reply=literal", f"--dest={dest}", path,
                method, *args]
        try:
            done = subprocess.run(argv, env=self.env(), stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{' '.join(argv)} did not answer within {DEFAULT_TIMEOUT:g} s")
        if done.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed ({done.returncode}): {done.stderr}")
        return done.stdout

    def _wait_for_owner(self, bus, name, proc, log):
        def owned():
            if proc.poll() is not None:
                raise HarnessError(f"{log} ended before it owned {name}"
                                   + details())
            reply = self._send(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.NameHasOwner", f"string:{name}")
            return reply.split() == ["boolean", "true"]

        def details():
            status = "running" if proc.poll() is None else f"exited with code {proc.returncode}"
            try:
                with open(self._log(log), errors="replace") as f:
                    text = f.read()
            except OSError:
                text = ""
            return f"\n{log} {status}; its log:\n{text}"

        wait_until(owned, DEFAULT_TIMEOUT, f"{name} to have an owner", details)

    def client(self):
        """This process's own connection to the accessibility bus, for calls it does not
        wait for (pyatspi's calls all wait)."""
        if self._client is None:
            from gi.repository import Gio
            self._client = Gio.DBusConnection.new_for_address_sync(
                self.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        return self._client

    def close(self):
        if self._client is not None:
            from gi.repository import GLib
            try:
                self._client.close_sync(None)
            except GLib.Error:
                pass
            self._client = None
        _kill_group(self._registry)
        _kill_group(self._launcher)
        self._registry = self._launcher = None
        if self._dbus_pid is not None:
            end_daemon(self._dbus_pid)
            self._dbus_pid = None


# Reading the tree -----------------------------------------------------------------------------

_connected_to = None


def connect(bus):
    """Points this process's pyatspi at the session's buses; returns the pyatspi module."""
    global _connected_to
    if _connected_to is None:
        # libatspi reads these when it first connects; AT_SPI_BUS_ADDRESS comes first, before
        # any AT_SPI_BUS property on a desktop this process might have in $DISPLAY.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.session_address
        os.environ["AT_SPI_BUS_ADDRESS"] = bus.address
        _connected_to = bus.address
    elif _connected_to != bus.address:
        raise HarnessError("pyatspi is already connected to another session's bus: "
                           "use one accessible XSession per test process")
    try:
        with warnings.catch_warnings():
            # gi's importer is older than the import system it hooks into.
            warnings.simplefilter("ignore", ImportWarning)
            import pyatspi
    except ImportError as error:
        raise HarnessError(f"pyatspi is missing ({error}): install python3-pyatspi and run "
                           "the tests with /usr/bin/python3")
    return pyatspi


def _atspi_errors():
    from gi.repository import GLib
    return (GLib.Error, RuntimeError)


def _handle_events():
    """Lets libatspi handle the signals that arrived (it does so in the GLib main loop)."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def find_application(bus, program, timeout=DEFAULT_TIMEOUT):
    """Waits until the program (by its process id) shows in the AT-SPI desktop."""
    pyatspi = connect(bus)
    from gi.repository import Atspi
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.set_cache_mask(Atspi.Cache.NONE)
    seen = []

    def found():
        _handle_events()
        if not program.running():
            raise HarnessError("program ended before it showed in the AT-SPI desktop"
                               + program._state())
        seen[:] = []
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                seen.append(f"{app.name!r} (pid {app.get_process_id()})")
                if app.get_process_id() == program.pid:
                    return app
            except _atspi_errors():
                continue
        return None

    app = wait_until(found, timeout, f"the program (pid {program.pid}) in the AT-SPI desktop",
                     lambda: f"\napplications there: {', '.join(seen) or 'none'}"
                             + program._state())
    # Every read then asks the program; the cache would only follow it in a GLib main loop.
    app.set_cache_mask(Atspi.Cache.NONE)
    return AccessibleApp(pyatspi, app, bus, program)


MenuItem = namedtuple("MenuItem", "name enabled checked")
MessageBox = namedtuple("MessageBox", "caption text buttons")

_ANY = object()
_MENU_ITEM_ROLES = ("ROLE_MENU_ITEM", "ROLE_CHECK_MENU_ITEM", "ROLE_RADIO_MENU_ITEM")


class AccessibleApp:
    """The accessible tree of one running program, read afresh on every call.

    A read raises when the tree does not look as expected (no such menu, two message
    boxes...); wait_for() polls a read until it gives the expected value.
    """

    def __init__(self, pyatspi, accessible, bus, program):
        self._a = pyatspi
        self.accessible = accessible
        self._bus = bus
        self._program = program

    # Generic walking -------------------------------------------------------------------------

    def children(self, node):
        return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount))
                if c is not None]

    def walk(self, node=None, prune=None):
        """The node and its descendants, depth first; prune(n) keeps n but skips below it."""
        node = self.accessible if node is None else node
        yield node
        if prune is None or not prune(node):
            for child in self.children(node):
                yield from self.walk(child, prune)

    def has_role(self, node, *roles):
        return node.getRole() in tuple(getattr(self._a, r) for r in roles)

    def has_state(self, node, state):
        return node.getState().contains(getattr(self._a, state))

    def find_all(self, *roles, node=None, name=None, prune=None):
        return [n for n in self.walk(node, prune)
                if self.has_role(n, *roles) and (name is None or n.name == name)]

    def one(self, found, what):
        if len(found) != 1:
            raise HarnessError(f"expected one {what}, found {len(found)}")
        return found[0]

    def dump(self, node=None, depth=0):
        """The tree as indented lines: role, name, description and the states tests use."""
        node = self.accessible if node is None else node
        try:
            states = [s for s in ("STATE_ENABLED", "STATE_SHOWING", "STATE_FOCUSED",
                                  "STATE_CHECKED", "STATE_SELECTED", "STATE_ACTIVE")
                      if self.has_state(node, s)]
            line = f"{'  ' * depth}[{node.getRoleName()}] {node.name!r}"
            if node.description:
                line += f" ({node.description!r})"
            if states:
                line += " " + " ".join(s[6:].lower() for s in states)
            lines = [line]
            for child in self.children(node):
                lines.append(self.dump(child, depth + 1))
        except _atspi_errors() as error:
            return f"{'  ' * depth}<gone: {error}>"
        return "\n".join(lines)

    # The program's parts ---------------------------------------------------------------------

    def frame(self):
        """The main window (the program's one top-level frame)."""
        return self.one([c for c in self.children(self.accessible)
                         if self.has_role(c, "ROLE_FRAME")], "frame")

    def mdi_area(self):
        return self.one(self.find_all("ROLE_LAYERED_PANE", node=self.frame(),
                                      prune=self._outside_client), "MDI area (layered pane)")

    def _outside_client(self, node):
        """True for the parts of the frame that hold no tab bar or MDI area. (The tab bar
        stands in a tool bar of its own, the band across the frame.)"""
        return self.has_role(node, "ROLE_MENU_BAR", "ROLE_LAYERED_PANE", "ROLE_STATUS_BAR")

    def tab_captions(self):
        """The captions of the frame's tab bar ("PageCtrl"), left to right."""
        tab_list = self.one(self.find_all("ROLE_PAGE_TAB_LIST", node=self.frame(),
                                          prune=self._outside_client),
                            "page tab list outside the MDI area")
        return [c.name for c in self.children(tab_list) if self.has_role(c, "ROLE_PAGE_TAB")]

    def document_windows(self):
        """The document windows inside the MDI area, as the MDI area lists them."""
        return [c for c in self.children(self.mdi_area())
                if self.has_role(c, "ROLE_WINDOW", "ROLE_INTERNAL_FRAME", "ROLE_FRAME")]

    def document_titles(self):
        return [w.name for w in self.document_windows()]

    def document_window(self, title=None):
        """The document window titled `title`; without a title, the only one."""
        windows = self.document_windows()
        if title is not None:
            windows = [w for w in windows if w.name == title]
        return self.one(windows, "document window" + (f" titled {title!r}" if title else ""))

    def status_texts(self, title=None, showing_only=True):
        """The texts of the status bar labels of a document window (see document_window),
        in the order of the tree; hidden labels are left out unless showing_only is False."""
        bar = self.one(self.find_all("ROLE_STATUS_BAR", node=self.document_window(title)),
                       "status bar")
        return [label.name for label in self.find_all("ROLE_LABEL", node=bar)
                if not showing_only or self.has_state(label, "STATE_SHOWING")]

    def editor(self, title=None):
        """The editor of a document window (see document_window)."""
        return self.one(self.find_all("ROLE_TEXT", node=self.document_window(title)), "editor")

    def document_text(self, title=None):
        """The text in the editor of a document window (see document_window)."""
        return self.editor(title).queryText().getText(0, -1)

    def extents(self, node):
        """The box (x, y, width, height) of a node on screen."""
        box = node.queryComponent().getExtents(self._a.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def character_extents(self, offset, title=None):
        """The box (x, y, width, height) on screen of the character at offset in the editor
        of a document window (see document_window)."""
        text = self.editor(title).queryText()
        return tuple(text.getCharacterExtents(offset, self._a.DESKTOP_COORDS))

    def document_selection(self, title=None):
        """The selection in the editor of a document window as (start, end) character
        offsets; (caret, caret) when nothing is selected."""
        text = self.editor(title).queryText()
        if text.getNSelections() < 1:
            return (text.caretOffset, text.caretOffset)
        return tuple(text.getSelection(0))

    def menu(self, *path):
        """The items of a menu of the frame's menu bar, by captions: menu("File"),
        menu("View", "Toolbars") for a submenu. Separators are left out."""
        return [MenuItem(item.name, self.has_state(item, "STATE_ENABLED"),
                         self.has_state(item, "STATE_CHECKED"))
                for item in self._menu_items(self._popup(path))]

    def menu_item(self, *path):
        """The accessible of the menu item at path, e.g. ("File", "Exit")."""
        return self.one([i for i in self._menu_items(self._popup(path[:-1]))
                         if i.name == path[-1]], f"menu item {' > '.join(path)!r}")

    def menu_open(self, *path):
        """True while the menu at path (see menu()) is on screen."""
        return self.has_state(self._popup(path), "STATE_SHOWING")

    def _menu_bar(self):
        return self.one(self.find_all("ROLE_MENU_BAR", node=self.frame(),
                                      prune=lambda n: self.has_role(n, "ROLE_MENU_BAR")),
                        "menu bar")

    def _menu_items(self, popup):
        return [c for c in self.children(popup) if self.has_role(c, *_MENU_ITEM_ROLES)]

    def _popup(self, path):
        """The menu at path below the menu bar; the menu bar itself for an empty path."""
        node = self._menu_bar()
        for depth, caption in enumerate(path):
            where = " > ".join(path[:depth + 1])
            item = self.one([i for i in self._menu_items(node) if i.name == caption],
                            f"menu item {where!r}")
            node = self.one([c for c in self.children(item)
                             if self.has_role(c, "ROLE_MENU", "ROLE_POPUP_MENU")],
                            f"menu below {where!r}")
        return node

    def message_boxes(self):
        """The program's message boxes (alerts and dialogs) that are on screen."""
        return [c for c in self.children(self.accessible)
                if self.has_role(c, "ROLE_ALERT", "ROLE_DIALOG")
                and self.has_state(c, "STATE_SHOWING")]

    def popup_menu(self):
        """The one pop-up menu on screen that no menu bar leads to (a document's), which is
        one of the program's windows while it is open."""
        return self.one([c for c in self.children(self.accessible)
                         if self.has_role(c, "ROLE_POPUP_MENU", "ROLE_MENU")
                         and self.has_state(c, "STATE_SHOWING")], "pop-up menu on screen")

    def dialog(self, caption):
        """The one dialog or message box captioned `caption` that is on screen."""
        return self.one([b for b in self.message_boxes() if b.name == caption],
                        f"dialog {caption!r} on screen")

    def message_box(self, caption=None):
        """Caption, text (the box's non-empty labels, one a line) and button captions of the
        one message box on screen; with a caption, of the one so captioned (a modeless
        dialog may be on screen beside it)."""
        box = (self.one(self.message_boxes(), "message box on screen") if caption is None
               else self.dialog(caption))
        labels = [n.name for n in self.find_all("ROLE_LABEL", node=box) if n.name]
        buttons = [n.name for n in self.find_all("ROLE_PUSH_BUTTON", node=box)]
        return MessageBox(box.name, "\n".join(labels), buttons)

    def press_message_box_button(self, caption):
        box = self.one(self.message_boxes(), "message box on screen")
        self.press(self.one(self.find_all("ROLE_PUSH_BUTTON", node=box, name=caption),
                            f"button {caption!r} in the message box"))

    # Acting ----------------------------------------------------------------------------------

    def press(self, node):
        """Runs the node's first action (Press, for buttons and menu items) and waits for
        the program's answer. A menu item that opens a modal dialog only answers when the
        dialog closes: use press_without_waiting() for it."""
        action = node.queryAction()
        if action.nActions < 1:
            raise HarnessError(f"{node.getRoleName()} {node.name!r} has no action")
        action.doAction(0)

    def press_without_waiting(self, node):
        """Sends the node's first action and returns at once; the answer is dropped when it
        comes. (Qt ignores a call sent as needing no answer, so one is asked for.)"""
        from gi.repository import GLib, Gio

        def drop_answer(connection, result):
            try:
                connection.call_finish(result)
            except GLib.Error:
                pass

        self._bus.client().call(node.app.bus_name, node.path, "org.a11y.atspi.Action",
                                "DoAction", GLib.Variant("(i)", (0,)), None,
                                Gio.DBusCallFlags.NONE, -1, None, drop_answer)
        self._bus.client().flush_sync(None)

    # Waiting ---------------------------------------------------------------------------------

    def wait_for(self, read, expected=_ANY, what="", timeout=DEFAULT_TIMEOUT):
        """Polls read() until it returns expected (without expected: anything but an empty
        value) and returns that; a read that raises counts as not yet. On timeout the
        failure shows the last value, the accessible tree and the program."""
        last = []

        def matches():
            _handle_events()
            if not self._program.running():
                raise HarnessError(f"program ended while waiting for {what}"
                                   + self._program._state())
            try:
                value = read()
            except (HarnessError, *_atspi_errors()) as error:
                # Not yet, also where any value will do: the text of the error is none.
                last[:] = [f"<{error}>"]
                return False
            last[:] = [value]
            return bool(value) if expected is _ANY else value == expected

        def details():
            wanted = "any value" if expected is _ANY else repr(expected)
            return (f"\nexpected: {wanted}\nlast read: {last[0]!r}"
                    f"\naccessible tree:\n{self.dump()}" + self._program._state())

        wait_until(matches, timeout, what, details)
        return last[0]
