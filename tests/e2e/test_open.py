"""A long open in the real program: a file of a gigabyte named on the command line, or handed
over by a later start, shows the progress window "Open" while the frame goes on answering;
Escape there, or a click on its Cancel button, stops the open and leaves no document, and
the program then opens a small file and quits as ever.

Usage: test_open.py PATH-TO-quillnote [unittest options]
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import program_from_command_line, share_session  # noqa: E402

# Holes read back as NULs without touching the disk, and read long enough to cancel whatever
# the machine's speed.
BIG_SIZE = 1 << 30

share_session(__name__, accessibility=True)


class OpenTest(unittest.TestCase):
    def cancel(self, p, app, how):
        window = p.wait_window("Open")
        progress = app.wait_for(lambda: app.dialog("Open"), what="the progress window")
        big = os.path.join(p.cwd, "big.txt")
        app.wait_for(lambda: [n.name for n in app.find_all("ROLE_LABEL", node=progress)
                              if n.name], [f'Opening "{big}"...'], "the file in the progress")
        # Keys go where the program itself has its focus.
        app.wait_for(lambda: app.has_state(progress, "STATE_ACTIVE"), True,
                     "the progress window to be active")
        if how == "Escape":
            p.key(window, "Escape")
        else:
            cancel = app.one(app.find_all("ROLE_PUSH_BUTTON", node=progress, name="Cancel"),
                             "the Cancel button")
            x, y, width, height = app.extents(cancel)
            p.click(window, x + width // 2, y + height // 2)
        app.wait_for(lambda: [b.name for b in app.message_boxes()], [],
                     "the progress window to close")
        self.assertEqual(app.document_titles(), [])
        self.assertEqual(app.frame().name, "Quillnote 1.0")

    def test_cancel_leaves_no_document(self):
        with session.program() as p:
            big = os.path.join(p.cwd, "big.txt")
            with open(big, "wb") as f:
                f.truncate(BIG_SIZE)
            small = p.write_file(os.path.join(p.cwd, "small.txt"), "small\n")
            app, frame = p.start_frame(big, settings="[General]\n")
            self.cancel(p, app, "Escape")

            # Handed over by a later start, cancelled by a click.
            p.start_another(big)
            self.cancel(p, app, "a click on Cancel")

            # The program answers: another file opens, and File > Exit ends it.
            p.start_another(small)
            app.wait_for(app.document_titles, [small], "the small file's window")
            app.wait_for(lambda: "Unchanged" in app.status_texts(small), True,
                         "the small file to load")
            self.assertEqual(app.document_text(small), "small\n")
            p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    unittest.main()
