"""One instance per user and display, with the real program in a real X server: a second
start hands its files to the running frame, which comes to the front, and ends with 0;
--new-instance opens a frame of its own; two starts at the same moment end as one frame; a socket that another user could
reach, or that another user listens on, is never used.

Usage: test_instance.py PATH-TO-quillnote [unittest options]
"""

import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import program_from_command_line, share_session, wait_until  # noqa: E402

FRAME = "Quillnote 1.0"
UNPRIVILEGED = 65534

share_session(__name__, accessibility=True)


def socket_path(p):
    """Where the running frame of this display listens, in the program's runtime folder."""
    return os.path.join(p.runtime_dir, f"quillnote-x11-{session.display}.socket")


def wait_exit_code(proc, timeout=15):
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"the second start did not end within {timeout} s:\n"
                             + output(proc))


def output(proc):
    with open(proc.output_path, errors="replace") as f:
        return f.read()


class InstanceTest(unittest.TestCase):
    def frames(self):
        return session.find_windows(FRAME)

    def test_second_start_opens_its_file_in_the_first_frame(self):
        with session.program() as p:
            app, frame, first = p.open_file("first.txt", "first\n")
            second = p.write_file(os.path.join(p.cwd, "my notes.txt"), "a\nb\nsecond\n")
            # A relative name split at its blank, and a line: the rules of the command line,
            # from the second start's working folder.
            later = p.start_another("+3", "my", "notes.txt")
            self.assertEqual(wait_exit_code(later), 0, output(later))
            app.wait_for(app.document_titles, [first, second], "both files in the one frame")
            app.wait_for(app.tab_captions, ["first.txt", "my notes.txt"], "a tab for each")
            app.wait_for(lambda: app.document_text(second), "a\nb\nsecond\n",
                         "the handed file's text")
            self.assertEqual(self.frames(), [frame])
            p.quit(frame)

    def test_new_instance_opens_a_frame_of_its_own(self):
        with session.program() as p:
            app, frame, first = p.open_file("first.txt", "first\n")
            other = p.write_file(os.path.join(p.cwd, "other.txt"), "other\n")
            separate = p.start_another("--new-instance", other)
            second_frame = wait_until(
                lambda: [w for w in self.frames() if w != frame], 30, "a second frame")[0]
            self.assertIsNone(separate.poll())
            self.assertEqual(app.document_titles(), [first])
            # A later start still goes to the first frame, which comes to the front.
            session.activate(second_frame)
            third = p.write_file(os.path.join(p.cwd, "third.txt"), "third\n")
            later = p.start_another(third)
            self.assertEqual(wait_exit_code(later), 0, output(later))
            app.wait_for(app.document_titles, [first, third], "the file in the first frame")
            wait_until(lambda: session.active_window() == frame, 15,
                       "the first frame to come to the front",
                       lambda: f"\nactive: {session.active_window()}, frames: {self.frames()}")
            session.key(second_frame, "alt+x")
            self.assertEqual(wait_exit_code(separate), 0, output(separate))
            p.quit(frame)

    def test_two_starts_at_once_end_as_one(self):
        with session.program() as p:
            p.write_file(os.path.join(p.cwd, "Quillnote.ini"), "[General]\n")
            a = p.write_file(os.path.join(p.cwd, "a.txt"), "a\n")
            b = p.write_file(os.path.join(p.cwd, "b.txt"), "b\n")
            p.start(a)
            other = p.start_another(b)
            ended = wait_until(lambda: [proc for proc in (p._proc, other)
                                        if proc.poll() is not None], 15, "one start to end")
            self.assertEqual(len(ended), 1, "both starts ended")
            self.assertEqual(ended[0].returncode, 0)
            if ended[0] is p._proc:
                p.follow(other)
            app = p.accessible()
            app.wait_for(lambda: sorted(app.document_titles()), [a, b], "both files in one frame")
            frame = p.wait_window(FRAME)
            self.assertEqual(self.frames(), [frame])
            p.quit(frame)

    def test_folder_others_may_enter_is_not_shared(self):
        with session.program() as p:
            os.chmod(p.runtime_dir, 0o755)
            app, frame, first = p.open_file("first.txt", "first\n")
            self.assertFalse(os.path.exists(socket_path(p)), "a socket others could reach")
            other = p.write_file(os.path.join(p.cwd, "other.txt"), "other\n")
            separate = p.start_another(other)
            second_frame = wait_until(
                lambda: [w for w in self.frames() if w != frame], 30, "a second frame")[0]
            self.assertEqual(app.document_titles(), [first])
            session.key(second_frame, "alt+x")
            self.assertEqual(wait_exit_code(separate), 0, output(separate))
            p.quit(frame)

    def test_socket_of_another_user_is_not_used(self):
        if os.geteuid() != 0:
            self.skipTest("only root can run a listener of another user")
        with session.program() as p:
            # Another user listens where the running frame would; the program is told
            # nothing and must find out for itself.
            theirs = tempfile.mkdtemp(prefix="quillnote-other-user-")
            self.addCleanup(shutil.rmtree, theirs, ignore_errors=True)
            os.chown(theirs, UNPRIVILEGED, UNPRIVILEGED)
            listener = subprocess.Popen(
                ["/usr/bin/python3", "-c", LISTENER, os.path.join(theirs, "s")],
                user=UNPRIVILEGED, group=UNPRIVILEGED, extra_groups=[],
                stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
            try:
                self.assertEqual(listener.stdout.readline().strip(), "listening")
                os.rename(os.path.join(theirs, "s"), socket_path(p))
                # The display's lock is held, as by a running frame.
                lock = open(socket_path(p).replace(".socket", ".lock"), "w")
                fcntl.flock(lock, fcntl.LOCK_EX)
                app, frame, path = p.open_file("secret.txt", "mine alone\n")
                app.wait_for(lambda: app.document_text(path), "mine alone\n",
                             "the file in a frame of its own")
                lock.close()
            finally:
                listener.terminate()
                received, _ = listener.communicate(timeout=15)
            self.assertEqual(received.strip(), "", "the other user's socket heard from us")
            p.quit(frame)


# Listens on the socket named by its argument and prints, until it is ended, whatever any
# connection brings.
LISTENER = """
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(4)
print("listening", flush=True)
while True:
    connection, _ = server.accept()
    data = connection.recv(65536)
    print(data.hex(), flush=True)
"""


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
