"""Never losing work, in the real program with real keys: a file another program changed is
noticed when the window is activated and before it is saved, the unsaved text of a killed
program comes back at the next start, byte for byte, from a journal of what was typed, and a
save keeps the file's ACL and extended attributes. A recovery folder of another user's is
never used, and a thousand journals left behind are one list at the next start.

Usage: test_safety.py PATH-TO-quillnote PATH-TO-quillnote_dragsource [unittest options]
"""

import glob
import os
import resource
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import MessageBox  # noqa: E402
from harness import program_from_command_line, share_session, wait_until  # noqa: E402

OTHER_WINDOW = "Drag source"
LOAD_TIMEOUT = 180
FRAME = "Quillnote 1.0"
UNPRIVILEGED = 65534
# The descriptors a desktop session gives a program, as a rule.
DESKTOP_FILE_LIMIT = 1024

share_session(__name__, accessibility=True)


def keys_for(text):
    """xdotool key names that type text."""
    names = {" ": "space", "\n": "Return", ".": "period", ",": "comma", "-": "minus"}
    return [names.get(c, c) for c in text]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def changed_question(path, what):
    return MessageBox("Warning!", f'The file "{path}" has been changed by another program. '
                                  f"{what}", ["Yes", "No"])


class Journal:
    """A recovery journal read back: the length of the text it starts from and its edits,
    (position, removed, inserted) in bytes of the text."""

    def __init__(self, data):
        self.data, self.at = data, 0
        if self.take(4) != b"QNJ\x01":
            raise ValueError("not a journal")
        self.path = self.take(self.number()).decode()
        self.take(1)
        for _ in range(4):
            self.number()
        self.take(self.number())
        self.base_length = self.number()
        self.edits, cursor = [], 0
        while self.at < len(data):
            kind = self.take(1)
            if kind == b"I":
                position = self.number()
                edit = (position, 0, self.take(self.number()))
            elif kind == b"A":
                edit = (cursor, 0, self.take(self.number()))
            elif kind == b"D":
                edit = (self.number(), self.number(), b"")
            elif kind == b"B":
                removed = self.number()
                edit = (cursor - removed, removed, b"")
            elif kind == b"X":
                edit = (cursor, self.number(), b"")
            else:
                raise ValueError(f"record {kind!r}")
            cursor = edit[0] + len(edit[2])
            self.edits.append(edit)

    def take(self, count):
        if self.at + count > len(self.data):
            raise ValueError("cut short")
        self.at += count
        return self.data[self.at - count:self.at]

    def number(self):
        value, shift = 0, 0
        while True:
            byte = self.take(1)[0]
            value |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                return value


def attributes(path):
    """The file's mode and its extended attributes, the ACL among them, with their values."""
    return (oct(os.stat(path).st_mode & 0o7777),
            {name: os.getxattr(path, name) for name in sorted(os.listxattr(path))})


def journal_folder(p):
    return os.path.join(p.home, ".local", "state", "quillnote")


def journals(p):
    return glob.glob(os.path.join(journal_folder(p), "*.journal"))


def number(value):
    """A number as a journal writes it: seven bits a byte, low first."""
    out = b""
    while True:
        byte, value = value & 0x7F, value >> 7
        out += bytes([byte | (0x80 if value else 0)])
        if not value:
            return out


def untitled_journal(typed, path=b""):
    """A journal a killed run left: `typed` typed into an empty text (of a file at path, which
    may be another now)."""
    header = b"QNJ\x01" + number(len(path)) + path + b"\x00" + number(0) * 4 + number(0) + number(0)
    return header + b"A" + number(len(typed)) + typed


def write_private(path, content):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(content)


class SafetyTest(unittest.TestCase):
    def open(self, p, content, name="notes.txt"):
        app, frame, path = p.open_file(name, content)
        p.focus_editor(app, frame, path)
        return app, frame, path

    def wait_status(self, app, path, state, timeout=30):
        app.wait_for(lambda: state in app.status_texts(path), True, f"{state!r} in the status bar",
                     timeout=timeout)

    def answer(self, p, app, frame, expected, key):
        app.wait_for(app.message_box, expected, f"the question {expected.text!r}")
        p.key(p.wait_window(expected.caption, other_than=(frame,)), key)
        app.wait_for(app.message_boxes, [], "the question to go")

    def switch_away(self, app, other):
        """The user goes to another program's window, and stays long enough for the program
        to take it in (a focus that comes back at once is no deactivation to Qt)."""
        session.activate(other)
        app.wait_for(lambda: app.has_state(app.frame(), "STATE_ACTIVE"), False,
                     "the frame to be inactive")

    def append_meanwhile(self, app, frame, other, path):
        """While the user is in another program's window, that program appends a line to the
        file; then the user comes back to the editor. Returns the other window."""
        other_wid = other.wait_window(OTHER_WINDOW)
        session.move_window(other_wid, 0, 0)
        self.switch_away(app, other_wid)
        with open(path, "ab") as f:
            f.write(b"added by another program\n")
        session.activate(frame, wait=False)
        return other_wid

    def test_changed_file_reloaded_on_yes(self):
        with session.program() as p, session.other_program(DRAG_SOURCE) as other:
            app, frame, path = self.open(p, b"first line\n")
            other_wid = self.append_meanwhile(app, frame, other, path)
            self.answer(p, app, frame, changed_question(path, "Reload it?"), "y")
            app.wait_for(lambda: app.document_text(path),
                         "first line\nadded by another program\n", "the reloaded text")
            self.wait_status(app, path, "Unchanged")
            # Told once: coming back again asks nothing.
            self.switch_away(app, other_wid)
            session.activate(frame)
            p.key(frame, "ctrl+End", *keys_for("mine"))
            self.wait_status(app, path, "Modified")
            self.assertEqual(app.message_boxes(), [])
            p.key(frame, "ctrl+s")
            self.wait_status(app, path, "Unchanged")
            self.assertEqual(read(path), b"first line\nadded by another program\nmine")
            p.quit(frame)

    def test_changed_file_kept_on_no_and_save_asks(self):
        with session.program() as p, session.other_program(DRAG_SOURCE) as other:
            app, frame, path = self.open(p, b"first line\n")
            p.key(frame, "ctrl+Home", *keys_for("mine "))
            self.wait_status(app, path, "Modified")
            self.append_meanwhile(app, frame, other, path)
            self.answer(p, app, frame, changed_question(path, "Reload it?"), "n")
            self.assertEqual(app.document_text(path), "mine first line\n")

            p.key(frame, "ctrl+s")
            self.answer(p, app, frame, changed_question(path, "Overwrite it?"), "y")
            self.wait_status(app, path, "Unchanged")
            self.assertEqual(read(path), b"mine first line\n")
            p.quit(frame)

    def test_save_keeps_the_acl_and_the_attributes(self):
        with session.program() as p:
            path = p.write_file(os.path.join(p.cwd, "shared.txt"), b"first line\n")
            os.chmod(path, 0o640)
            subprocess.run(["setfacl", "-m", "u:nobody:rw-,g:users:r--", path], check=True)
            os.setxattr(path, "user.comment", b"shared with the team")
            before = attributes(path)
            self.assertIn("system.posix_acl_access", before[1])

            app, frame = p.start_frame(path, settings="[General]\n")
            app.wait_for(app.document_titles, [path], "the document window")
            self.wait_status(app, path, "Unchanged")
            p.focus_editor(app, frame, path)
            p.key(frame, "ctrl+End", *keys_for("more"))
            self.wait_status(app, path, "Modified")
            p.key(frame, "ctrl+s")
            self.wait_status(app, path, "Unchanged")
            self.assertEqual(read(path), b"first line\nmore")
            # The group may still only read, nobody may still write, the note is still there.
            self.assertEqual(attributes(path), before)
            p.quit(frame)

    def test_killed_program_gives_the_typed_text_back(self):
        line = b"%07d the quick brown fox jumps over the lazy dog, 0123456789 ok\n"
        count = 1_600_000
        typed = ("Typed before the kill, every character of it to come back byte for byte "
                 "from the journal, which holds what was typed and not the hundred megabytes "
                 "of the file.\nA second line, typed as the first, and then the program is "
                 "killed outright, with no chance to save or clean up.")
        with session.program() as p:
            path = os.path.join(p.cwd, "large.txt")
            with open(path, "wb") as f:
                for start in range(0, count, 100_000):
                    f.write(b"".join(line % i for i in range(start, start + 100_000)))
            copy = os.path.join(p.home, "copy.txt")
            shutil.copyfile(path, copy)
            self.assertGreater(os.path.getsize(path), 100_000_000)

            app, frame = p.start_frame(path, settings="[General]\n")
            app.wait_for(app.document_titles, [path], "the document window", timeout=LOAD_TIMEOUT)
            self.wait_status(app, path, "Unchanged", timeout=LOAD_TIMEOUT)
            p.focus_editor(app, frame, path)
            p.key(frame, "ctrl+End", *keys_for(typed))
            last = typed.split("\n")[-1]
            self.wait_status(app, path, f"{len(last) + 1}:{count + 2}")

            # Every keystroke is in the journal before the kill, as the typing goes.
            def journal_complete():
                found = journals(p)
                if len(found) != 1:
                    return None
                journal = Journal(read(found[0]))
                inserted = b"".join(edit[2] for edit in journal.edits)
                return found[0] if inserted == typed.encode() else None
            journal_path = wait_until(journal_complete, 30, "the typed text in the journal")
            journal = Journal(read(journal_path))
            self.assertEqual(journal.path, path)
            self.assertEqual(journal.base_length, os.path.getsize(path))
            size = os.path.getsize(journal_path)
            print(f"\njournal: {size} bytes for {len(typed)} characters typed "
                  f"into {os.path.getsize(path)} bytes", file=sys.stderr)
            self.assertLessEqual(size, 4 * len(typed))

            p.kill()
            self.assertEqual(read(path)[-200:], read(copy)[-200:])

            # Started again as from the desktop's menu, with no file named.
            p.start()
            app = p.accessible()
            frame = p.wait_window(app.wait_for(lambda: app.frame().name, what="the frame"))
            self.assertEqual(self.recovery_list(app, frame), [(path, True)])
            p.key(p.wait_window(FRAME, other_than=(frame,)), "alt+r")
            app.wait_for(app.message_boxes, [], "the list to go")
            app.wait_for(app.document_titles, [path], "the recovered document",
                         timeout=LOAD_TIMEOUT)
            self.wait_status(app, path, "Modified", timeout=LOAD_TIMEOUT)
            p.key(frame, "ctrl+s")
            self.wait_status(app, path, "Unchanged", timeout=LOAD_TIMEOUT)
            self.assertTrue(read(path) == read(copy) + typed.encode(),
                            "the saved file is not the old one with the typed text after it")
            self.assertEqual(journals(p), [])
            p.quit(frame)

    def recovery_list(self, app, frame, read_lines=True):
        """Waits for the list of documents to recover; returns its lines with whether each is
        ticked, or (not read_lines) how many there are."""
        dialog = app.wait_for(lambda: app.dialog(FRAME), what="the list of documents to recover")
        listing = app.one(app.find_all("ROLE_LIST", node=dialog,
                                       prune=lambda n: app.has_role(n, "ROLE_LIST")),
                          "list in the dialog")
        if not read_lines:
            return listing.childCount
        return [(item.name, app.has_state(item, "STATE_CHECKED")) for item in app.children(listing)
                if app.has_role(item, "ROLE_LIST_ITEM")]

    def test_recovery_folder_of_another_user_is_never_used(self):
        if os.geteuid() != 0:
            self.skipTest("only root can give a folder to another user")
        with session.program() as p:
            # Another user made the folder, open to all, and left a journal for the user's
            # start-up file in it, which the user would recover and go on typing into.
            folder = journal_folder(p)
            os.makedirs(folder)
            bashrc = p.write_file(os.path.join(p.home, ".bashrc"), "alias ls='ls -F'\n")
            planted = os.path.join(folder, "planted.journal")
            write_private(planted, untitled_journal(b"# theirs\n", bashrc.encode()))
            for made in (planted, folder):
                os.chown(made, UNPRIVILEGED, UNPRIVILEGED)
                os.chmod(made, 0o777 if made == folder else 0o666)
            before = read(planted)

            app, frame, path = p.open_file("notes.txt", "mine\n")
            notice = app.wait_for(app.message_box, what="what was set aside")
            self.assertEqual(notice, MessageBox(
                "Warning:", f'The recovery folder "{folder}" belonged to another user or could '
                f'be changed by others. It was set aside unread as "{folder}-set-aside", and a '
                "new one is used.", ["OK"]))
            p.key(p.wait_window("Warning:"), "Return")
            app.wait_for(app.message_boxes, [], "the notice to go")
            p.focus_editor(app, frame, path)
            p.key(frame, "a", "b")
            self.wait_status(app, path, "Modified")
            mine = wait_until(lambda: journals(p), 30, "a journal of the user's own")
            self.assertEqual(len(mine), 1)
            self.assertEqual((os.stat(folder).st_uid, oct(os.stat(folder).st_mode & 0o777)),
                             (os.geteuid(), "0o700"))
            self.assertEqual(oct(os.stat(mine[0]).st_mode & 0o777), "0o600")
            kept = os.path.join(folder + "-set-aside", "planted.journal")
            self.assertEqual(read(kept), before)
            self.assertEqual(os.stat(kept).st_uid, UNPRIVILEGED)
            p.key(frame, "ctrl+s")
            self.wait_status(app, path, "Unchanged")
            p.quit(frame)
            self.assertEqual(read(kept), before)
            self.assertEqual(read(bashrc), b"alias ls='ls -F'\n")

    def test_a_thousand_journals_left_are_one_list(self):
        count = 1010
        with session.program() as p:
            folder = journal_folder(p)
            os.makedirs(folder, mode=0o700)
            for i in range(count):
                write_private(os.path.join(folder, f"{i:04}.journal"),
                              untitled_journal(b"text %d" % i))
            soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
            resource.setrlimit(resource.RLIMIT_NOFILE, (min(DESKTOP_FILE_LIMIT, hard), hard))
            try:
                app, frame = p.start_frame(settings="[General]\n")
            finally:
                resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
            self.assertEqual(self.recovery_list(app, frame, read_lines=False), count)
            # Later: nothing opened, nothing removed, and the frame is the user's.
            p.key(p.wait_window(FRAME, other_than=(frame,)), "alt+l")
            app.wait_for(app.message_boxes, [], "the list to go")
            self.assertEqual(app.document_titles(), [])
            self.assertEqual(len(journals(p)), count)
            p.quit(frame)

            # Asked again at the next start; Discard removes them all.
            p.start()
            app = p.accessible()
            frame = p.wait_window(app.wait_for(lambda: app.frame().name, what="the frame"))
            self.assertEqual(self.recovery_list(app, frame, read_lines=False), count)
            p.key(p.wait_window(FRAME, other_than=(frame,)), "alt+d")
            app.wait_for(app.message_boxes, [], "the list to go")
            self.assertEqual(journals(p), [])
            p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    DRAG_SOURCE = sys.argv.pop(1)
    unittest.main()
