"""Printing from the real program on a real print system: a private CUPS daemon with two PDF
queues (cups-pdf), started by this test on its own folders and socket. Three copies chosen in
the real Print dialog come out as three finished jobs titled "1 - <file>" to "3 - <file>",
each a PDF holding the document's text; Print Setup's landscape is used by the next job; a
queue that refuses jobs gives a message box and leaves the document as it was. Pages 2 to 2
print one page, the second; three copies to a PDF file leave one file holding them in order;
the printer chosen in Print Setup of one window is the one another window prints on; a long
print shows its progress, and Escape or a click on Cancel there stops it, leaving no file.

Needs root: cups-pdf only runs as root, and its queue's settings live in /etc/cups.

Usage: test_printing.py PATH-TO-quillnote [unittest options]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (XSession, ini_section, program_from_command_line, skip,  # noqa: E402
                     wait_until, SETTINGS_FILE, _spawn, _kill_group, _DIE_WITH_US)

PRINTER = "QuillnotePDF"
OTHER_PRINTER = "QuillnoteOther"
PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
CUPS_PDF_BACKEND = "/usr/lib/cups/backend/cups-pdf"
JOB_COMPLETED = 9

CUPSD_CONF = """\
Listen {socket}
LogLevel info
WebInterface No
Browsing Off
DefaultShared No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
"""

CUPS_FILES_CONF = """\
ServerRoot {root}/etc
RequestRoot {root}/spool
TempDir {root}/tmp
CacheDir {root}/cache
StateDir {root}/state
ErrorLog {root}/log/error_log
AccessLog {root}/log/access_log
PageLog {root}/log/page_log
Printcap {root}/printcap
"""

CUPS_PDF_CONF = """\
Out {root}/out
Spool {root}/pdf-spool
Log {root}/log
Label 1
PDFVer 1.4
"""


class PrintServer:
    """A cupsd of our own on a socket in a temporary folder, with one cups-pdf queue that
    is the default printer and writes its PDFs into the folder."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="quillnote-cups-")
        # The filters run as the lp user and must reach the spool folders inside.
        os.chmod(self.root, 0o755)
        self.socket = os.path.join(self.root, "cups.sock")
        self.out = os.path.join(self.root, "out")
        self.instance = f"quillnote-{os.getpid()}"
        self.pdf_conf = f"/etc/cups/cups-pdf-{self.instance}.conf"
        self._cupsd = None

    def env(self):
        return {"CUPS_SERVER": self.socket}

    @staticmethod
    def remove_stale_queue_settings():
        """Drops the queue settings of earlier runs that ended without cleaning up."""
        for name in os.listdir("/etc/cups"):
            match = re.fullmatch(r"cups-pdf-quillnote-(\d+)\.conf", name)
            if match and not os.path.exists(f"/proc/{match.group(1)}"):
                os.remove(os.path.join("/etc/cups", name))

    def start(self):
        self.remove_stale_queue_settings()
        for folder in ("etc", "spool", "cache", "state", "log", "out", "pdf-spool"):
            os.mkdir(os.path.join(self.root, folder))
        os.mkdir(os.path.join(self.root, "tmp"), 0o1777)
        os.chmod(os.path.join(self.root, "tmp"), 0o1777)
        self._write("etc/cupsd.conf", CUPSD_CONF.format(socket=self.socket))
        self._write("etc/cups-files.conf", CUPS_FILES_CONF.format(root=self.root))
        with open(self.pdf_conf, "w") as f:
            f.write(CUPS_PDF_CONF.format(root=self.root))
        self._cupsd = _spawn(
            _DIE_WITH_US + ["cupsd", "-f", "-c", os.path.join(self.root, "etc/cupsd.conf"),
                            "-s", os.path.join(self.root, "etc/cups-files.conf")],
            stdout=subprocess.DEVNULL, stderr=os.path.join(self.root, "cupsd.out"),
            stdin=subprocess.DEVNULL)
        wait_until(lambda: self._cupsd.poll() is None and self._answers(), 30,
                   "cupsd to answer on its socket", self.log)
        # Poppler's cairo renderer makes the PostScript for the queue: it keeps the text as
        # text through to the PDF the queue writes, for pdftotext to read.
        for queue in (PRINTER, OTHER_PRINTER):
            self.admin("lpadmin", "-p", queue, "-v", f"cups-pdf:/{self.instance}", "-P", PPD,
                       "-o", "pdftops-renderer-default=pdftocairo", "-E")
        self.admin("lpadmin", "-d", PRINTER)

    def _write(self, name, text):
        with open(os.path.join(self.root, name), "w") as f:
            f.write(text)

    def _answers(self):
        return subprocess.run(["lpstat", "-h", self.socket, "-r"], capture_output=True,
                              text=True).stdout.startswith("scheduler is running")

    def admin(self, *argv):
        result = subprocess.run([argv[0], "-h", self.socket, *argv[1:]], capture_output=True,
                                text=True)
        if result.returncode != 0:
            raise AssertionError(f"{' '.join(argv)} failed: {result.stderr}{self.log()}")

    def jobs(self, with_queue=False):
        """(title, state) of every job the queues have seen, in the order they came; with
        with_queue, (title, state, queue)."""
        import cups
        cups.setServer(self.socket)
        connection = cups.Connection()
        jobs = []
        for job in sorted(connection.getJobs(which_jobs="all")):
            # The list leaves out the titles of finished jobs; asking for a job loads them.
            attributes = connection.getJobAttributes(
                job, ["job-name", "job-state", "job-printer-uri"])
            found = (attributes.get("job-name"), attributes.get("job-state"))
            if with_queue:
                found += (attributes.get("job-printer-uri", "").rsplit("/", 1)[-1],)
            jobs.append(found)
        return jobs

    def pdfs(self):
        """The PDFs the queue wrote, in the order of their jobs."""
        numbered = [(int(m.group(1)), os.path.join(self.out, n)) for n in os.listdir(self.out)
                    for m in [re.search(r"job_(\d+)\.pdf$", n)] if m]
        return [path for _, path in sorted(numbered)]

    def log(self):
        text = ""
        for name in ("cupsd.out", "log/error_log", f"log/cups-pdf-{PRINTER}_log"):
            try:
                with open(os.path.join(self.root, name), errors="replace") as f:
                    text += f"\n{name}:\n" + f.read()[-4000:]
            except OSError:
                pass
        return text

    def close(self):
        _kill_group(self._cupsd)
        try:
            os.remove(self.pdf_conf)
        except OSError:
            pass
        shutil.rmtree(self.root, ignore_errors=True)


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True,
                          text=True).stdout


def pdf_pages(path):
    """The text of every page of a PDF, blanks taken out, page by page."""
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    count = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    pages = []
    for page in range(1, count + 1):
        text = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), path, "-"],
                              capture_output=True, text=True).stdout
        pages.append(re.sub(r"\s", "", text))
    return pages


def keys_for(text):
    """xdotool key names that type text made of letters, digits, "." and "-"."""
    names = {".": "period", "-": "minus", "_": "underscore", "/": "slash"}
    return [names.get(c, c) for c in text]


def selected_tab(app):
    """The caption of the frame's current document tab: the tab strip is named after it."""
    return app.one(app.find_all("ROLE_PAGE_TAB_LIST", node=app.frame()), "the tab strip").name


def rows_on_first_page(path):
    text = subprocess.run(["pdftotext", "-f", "1", "-l", "1", path, "-"], capture_output=True,
                          text=True).stdout
    return len([line for line in text.splitlines() if line.strip()])


def first_word_at(path):
    """The left and top of the first word on a PDF's first page, in millimetres."""
    html = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", path, "-"],
                          capture_output=True, text=True).stdout
    match = re.search(r'<word xMin="([\d.]+)" yMin="([\d.]+)"', html)
    return tuple(float(v) * 25.4 / 72 for v in match.groups()) if match else None


def pdf_page_size(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    match = re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", info)
    return (float(match.group(1)), float(match.group(2))) if match else None


session = None
server = None


def setUpModule():
    global session, server
    server = PrintServer()
    try:
        server.start()
        session = XSession(BINARY, accessibility=True).__enter__()
    except BaseException:
        tearDownModule()
        raise


def tearDownModule():
    if session:
        session.close()
    if server:
        server.close()


class PrintingTest(unittest.TestCase):
    def open_lines(self, p, name, lines):
        """Starts the program on a new file of these lines, as open_file does."""
        return p.open_file(name, "\n".join(lines) + "\n", extra_env=server.env())

    def choose_radio_button(self, p, app, window, dialog, name):
        """Clicks the radio button of the dialog so named and waits until it is chosen."""
        button = app.one(app.find_all("ROLE_RADIO_BUTTON", node=dialog, name=name),
                         f"the {name!r} button")
        x, y, width, height = app.extents(button)
        p.click(window, x + 8, y + height // 2)
        app.wait_for(lambda: app.has_state(button, "STATE_CHECKED"), True, f"{name!r} chosen")

    def open_print_setup(self, p, app, frame):
        """File > Print Setup by its keys; returns its window and its accessible node."""
        p.key(frame, "alt+f", "u")
        window = p.wait_window("Print Setup")
        return window, app.wait_for(lambda: app.dialog("Print Setup"), what="Print Setup")

    def type_into_spin_box(self, p, app, window, spin, value):
        x, y, width, height = app.extents(spin)
        p.click(window, x + width // 3, y + height // 2)
        app.wait_for(lambda: app.has_state(spin, "STATE_FOCUSED"), True,
                     f"the {spin.name!r} box to have the focus")
        p.key(window, "ctrl+a", *keys_for(str(value)))
        app.wait_for(lambda: spin.queryValue().currentValue, value, f"{value} in {spin.name!r}")

    def print_copies(self, p, app, frame, copies, pages=None, to_file=None):
        """File > Print; Options; the number of copies typed into the Copies box, and a range
        of pages (first, last) or a PDF file (a full path) if given; Print."""
        p.key(frame, "alt+f", "p")
        window = p.wait_window("Print")
        dialog = app.wait_for(lambda: app.dialog("Print"), what="the Print dialog")
        printers = app.one([n for n in app.find_all("ROLE_COMBO_BOX", node=dialog)
                            if n.name in (PRINTER, OTHER_PRINTER)], "the printer box")
        if to_file:
            # The printer box has the focus; the file is the last entry.
            p.key(window, "End")
            output = app.one(app.find_all("ROLE_TEXT", node=dialog, name="Output file:"),
                             "the Output file box")
            app.wait_for(lambda: app.has_state(output, "STATE_ENABLED"), True,
                         "the Output file box to be enabled")
            x, y, width, height = app.extents(output)
            p.click(window, x + width // 2, y + height // 2)
            app.wait_for(lambda: app.has_state(output, "STATE_FOCUSED"), True,
                         "the Output file box to have the focus")
            p.key(window, "ctrl+a", *keys_for(to_file))
        else:
            self.assertIn(printers.name, (PRINTER, OTHER_PRINTER))
        spin = app.one(app.find_all("ROLE_SPIN_BUTTON", node=dialog, name="Copies:"),
                       "the Copies box")
        if not app.has_state(spin, "STATE_SHOWING"):
            p.key(window, "alt+o")
            app.wait_for(lambda: app.has_state(spin, "STATE_SHOWING"), True,
                         "the Copies box to show")
        self.type_into_spin_box(p, app, window, spin, copies)
        if pages:
            self.choose_radio_button(p, app, window, dialog, "Pages from")
            first, last = app.find_all("ROLE_SPIN_BUTTON", node=dialog, name="Print range")
            self.type_into_spin_box(p, app, window, last, pages[1])
            self.type_into_spin_box(p, app, window, first, pages[0])
        p.key(window, "Return")
        app.wait_for(lambda: "Print" in [b.name for b in app.message_boxes()], False,
                     "the Print dialog to close")

    def proposed_pdf(self, p, app, frame):
        """File > Print, Print to File (PDF) chosen: the file the Output file box proposes.
        The dialog is cancelled."""
        p.key(frame, "alt+f", "p")
        window = p.wait_window("Print")
        dialog = app.wait_for(lambda: app.dialog("Print"), what="the Print dialog")
        # The printer box has the focus; the file is the last entry.
        p.key(window, "End")
        output = app.one(app.find_all("ROLE_TEXT", node=dialog, name="Output file:"),
                         "the Output file box")
        app.wait_for(lambda: app.has_state(output, "STATE_ENABLED"), True,
                     "the Output file box to be enabled")
        proposed = output.queryText().getText(0, -1)
        p.key(window, "Escape")
        app.wait_for(lambda: "Print" in [b.name for b in app.message_boxes()], False,
                     "the Print dialog to close")
        return proposed

    def wait_jobs(self, p, count, after=0):
        """Waits until the queues have seen count jobs after the first `after`, all finished;
        returns their (title, state, queue)."""
        def finished():
            jobs = server.jobs(with_queue=True)[after:]
            done = len(jobs) == count and all(job[1] == JOB_COMPLETED for job in jobs)
            return jobs if done else None
        return wait_until(finished, 90, f"{count} finished print jobs",
                          lambda: f"\njobs: {server.jobs()}{server.log()}\n{p.stderr()}")

    def wait_pdfs(self, count, after=0):
        """Waits until the queues have written count PDFs after the first `after`."""
        return wait_until(lambda: (lambda f: f if len(f) == count else None)(
            server.pdfs()[after:]), 30, f"{count} PDFs", server.log)

    def test_three_copies_then_landscape_then_a_refused_job(self):
        lines = [f"Line {i:03} of the printed letter" for i in range(1, 121)]
        content = "\r\n".join(lines) + "\r\n"
        with session.program() as p:
            app, frame, path = p.open_file("letter.txt", content, extra_env=server.env())
            jobs_before, pdfs_before = len(server.jobs()), len(server.pdfs())

            self.print_copies(p, app, frame, 3)
            jobs = self.wait_jobs(p, 3, jobs_before)
            self.assertEqual([title for title, _, _ in jobs],
                             [f"{n} - {path}" for n in (1, 2, 3)])
            pdfs = self.wait_pdfs(3, pdfs_before)
            for pdf in pdfs:
                with self.subTest(pdf=os.path.basename(pdf)):
                    printed = [line.strip() for line in pdf_text(pdf).splitlines()
                               if line.strip()]
                    self.assertEqual(printed, lines)
                    self.assertLess(*pdf_page_size(pdf))

            with self.subTest("Print Setup's landscape is used by the next job"):
                window, dialog = self.open_print_setup(p, app, frame)
                self.choose_radio_button(p, app, window, dialog, "Landscape")
                p.key(window, "Return")
                app.wait_for(lambda: [b.name for b in app.message_boxes()], [],
                             "the Print Setup dialog to close")
                self.print_copies(p, app, frame, 1)
                self.assertEqual(self.wait_jobs(p, 4, jobs_before)[3][0], f"1 - {path}")
                pdf = self.wait_pdfs(4, pdfs_before)[3]
                # The queue may turn the page to fit the paper; the rows per page tell.
                self.assertLess(rows_on_first_page(pdf), rows_on_first_page(pdfs[0]))

            with self.subTest("a refused job is reported and nothing changes"):
                server.admin("cupsreject", PRINTER)
                self.print_copies(p, app, frame, 2)
                box = app.wait_for(app.message_box, what="the error message")
                self.assertEqual(box.caption, "Quillnote")
                self.assertEqual(box.text, f'The print job "1 - {path}" could not be sent to the '
                                           f'printer "{PRINTER}": Destination "{PRINTER}" is '
                                           f'not accepting jobs.')
                self.assertEqual(box.buttons, ["OK"])
                p.key(p.wait_window("Quillnote", other_than=(frame,)), "Return")
                app.wait_for(lambda: [b.name for b in app.message_boxes()], [],
                             "the message to close")
                self.assertEqual(app.document_text(path).replace("\r", ""),
                                 content.replace("\r", ""))
                self.assertIn("Unchanged", app.status_texts(path))
                with open(path, newline="") as f:
                    self.assertEqual(f.read(), content)
                server.admin("cupsaccept", PRINTER)
                time.sleep(1)
                self.assertEqual(len(server.jobs()), jobs_before + 4)

            p.quit(frame)

    def test_pages_2_to_2_print_the_second_page_alone(self):
        lines = [f"Line {i:03} of the long letter" for i in range(1, 201)]
        with session.program() as p:
            app, frame, path = self.open_lines(p, "long.txt", lines)
            with self.subTest("on a print queue"):
                jobs_before, pdfs_before = len(server.jobs()), len(server.pdfs())
                self.print_copies(p, app, frame, 1)
                self.wait_jobs(p, 1, jobs_before)
                whole = pdf_pages(self.wait_pdfs(1, pdfs_before)[0])
                self.assertGreaterEqual(len(whole), 3)

                self.print_copies(p, app, frame, 1, pages=(2, 2))
                jobs = self.wait_jobs(p, 1, jobs_before + 1)
                self.assertEqual([title for title, _, _ in jobs], [f"1 - {path}"])
                self.assertEqual(pdf_pages(self.wait_pdfs(1, pdfs_before + 1)[0]), [whole[1]])

            with self.subTest("to a PDF file"):
                whole_file = os.path.join(p.cwd, "whole.pdf")
                self.print_copies(p, app, frame, 1, to_file=whole_file)
                wait_until(lambda: os.path.exists(whole_file), 30, "the whole PDF", p.stderr)
                whole = pdf_pages(whole_file)
                self.assertGreaterEqual(len(whole), 3)
                second = os.path.join(p.cwd, "second.pdf")
                self.print_copies(p, app, frame, 1, pages=(2, 2), to_file=second)
                wait_until(lambda: os.path.exists(second), 30, "the PDF of page 2", p.stderr)
                self.assertEqual(pdf_pages(second), [whole[1]])
            p.quit(frame)

    def test_print_to_file_proposes_the_documents_own_pdf(self):
        with session.program() as p:
            app, frame, path = self.open_lines(p, "proposal.txt", ["a line to print"])
            jobs_before = len(server.jobs())
            self.print_copies(p, app, frame, 1)
            self.wait_jobs(p, 1, jobs_before)
            # After a print as before it: not the job's title.
            self.assertEqual(self.proposed_pdf(p, app, frame),
                             os.path.join(p.cwd, "proposal.pdf"))
            p.key(frame, "ctrl+n")
            app.wait_for(lambda: selected_tab(app), "<Untitled>", "the new document")
            self.assertEqual(self.proposed_pdf(p, app, frame),
                             os.path.join(p.home, "Untitled.pdf"))
            p.quit(frame)

    def test_the_characters_print_as_typed(self):
        lines = ["five fifty office fluffy", "afflict waffle"]
        with session.program() as p:
            app, frame, path = self.open_lines(p, "ligatures.txt", lines)
            jobs_before, pdfs_before = len(server.jobs()), len(server.pdfs())
            self.print_copies(p, app, frame, 1)
            self.wait_jobs(p, 1, jobs_before)
            with self.subTest("through the print system"):
                pdf = self.wait_pdfs(1, pdfs_before)[0]
                self.assertEqual([line.strip() for line in pdf_text(pdf).splitlines()
                                  if line.strip()], lines)
            with self.subTest("to a PDF file"):
                pdf = os.path.join(p.cwd, "ligatures.pdf")
                self.print_copies(p, app, frame, 1, to_file=pdf)
                wait_until(lambda: os.path.exists(pdf), 30, "the PDF file", p.stderr)
                self.assertEqual([line.strip() for line in pdf_text(pdf).splitlines()
                                  if line.strip()], lines)
            p.quit(frame)

    def assert_at(self, found, expected):
        """A point in millimetres within one of the expected one: the top of the word's box
        is its font's ascent."""
        self.assertIsNotNone(found)
        for value, wanted in zip(found, expected):
            self.assertAlmostEqual(value, wanted, delta=1, msg=f"{found} is not {expected}")

    def test_pages_keep_the_margins_of_print_setup(self):
        with session.program() as p:
            app, frame, path = self.open_lines(p, "margins.txt", ["Topleft word", "more"])
            jobs_before, pdfs_before = len(server.jobs()), len(server.pdfs())
            self.print_copies(p, app, frame, 1)
            self.wait_jobs(p, 1, jobs_before)
            self.assert_at(first_word_at(self.wait_pdfs(1, pdfs_before)[0]), (20, 20))

            window, dialog = self.open_print_setup(p, app, frame)
            for name, value in (("Left:", 40), ("Top:", 30)):
                spin = app.one(app.find_all("ROLE_SPIN_BUTTON", node=dialog, name=name),
                               f"the {name!r} margin")
                self.type_into_spin_box(p, app, window, spin, value)
            p.key(window, "Return")
            app.wait_for(lambda: [b.name for b in app.message_boxes()], [],
                         "the Print Setup dialog to close")
            with open(os.path.join(p.cwd, SETTINGS_FILE)) as f:
                self.assertEqual(ini_section(f.read(), "Print"),
                                 {"LeftMargin": "40", "TopMargin": "30", "RightMargin": "20",
                                  "BottomMargin": "20"})
            self.print_copies(p, app, frame, 1)
            self.wait_jobs(p, 1, jobs_before + 1)
            self.assert_at(first_word_at(self.wait_pdfs(1, pdfs_before + 1)[0]), (40, 30))
            p.quit(frame)

    def test_three_copies_to_a_pdf_file_stay_in_that_file(self):
        lines = [f"Line {i:03} of the copied letter" for i in range(1, 101)]
        with session.program() as p:
            app, frame, path = self.open_lines(p, "copied.txt", lines)
            jobs_before = len(server.jobs())
            pdf = os.path.join(p.cwd, "copies.pdf")
            self.print_copies(p, app, frame, 3, to_file=pdf)
            wait_until(lambda: os.path.exists(pdf), 30, "the PDF file", p.stderr)
            pages = pdf_pages(pdf)
            self.assertEqual(len(pages) % 3, 0)
            per_copy = len(pages) // 3
            self.assertEqual("".join(pages[:per_copy]), re.sub(r"\s", "", "".join(lines)))
            self.assertEqual(pages, pages[:per_copy] * 3)
            info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
            self.assertRegex(info, rf"Title:\s+1 - {re.escape(path)}\n")
            self.assertEqual(len(server.jobs()), jobs_before)
            p.quit(frame)

    def test_print_setup_chooses_the_printer_for_every_window(self):
        with session.program() as p:
            first = p.write_file(os.path.join(p.cwd, "first.txt"), "first letter\n")
            second = p.write_file(os.path.join(p.cwd, "second.txt"), "second letter\n")
            app, frame = p.start_frame(first, second, settings="[General]\n",
                                       extra_env=server.env())
            app.wait_for(lambda: sorted(app.document_titles()), sorted([first, second]),
                         "both document windows")
            jobs_before = len(server.jobs())
            set_up_in = app.wait_for(lambda: selected_tab(app), what="the active tab")

            window, dialog = self.open_print_setup(p, app, frame)
            printers = app.one(app.find_all("ROLE_COMBO_BOX", node=dialog, name=PRINTER),
                               "the printer box")
            self.assertTrue(app.has_state(printers, "STATE_FOCUSED"))
            offered = [item.name for item in app.find_all("ROLE_LIST_ITEM", node=printers)]
            steps = offered.index(OTHER_PRINTER) - offered.index(PRINTER)
            p.key(window, *(["Down"] * steps if steps > 0 else ["Up"] * -steps))
            app.wait_for(lambda: printers.name, OTHER_PRINTER, "the other printer chosen")
            p.key(window, "Return")
            app.wait_for(lambda: [b.name for b in app.message_boxes()], [],
                         "Print Setup to close")

            # Window > Next: the other document.
            p.key(frame, "shift+F8")
            printing = app.wait_for(lambda: (lambda t: t if t != set_up_in else None)(
                selected_tab(app)), what="the other document's tab")
            self.assertIn(printing, ("first.txt", "second.txt"))
            self.print_copies(p, app, frame, 1)
            jobs = self.wait_jobs(p, 1, jobs_before)
            self.assertEqual(jobs[0][0], f"1 - {os.path.join(p.cwd, printing)}")
            self.assertEqual(jobs[0][2], OTHER_PRINTER)
            p.quit(frame)

    def test_a_long_print_shows_progress_and_stops_on_cancel(self):
        # Some thousand pages: long enough to cancel whatever the machine's speed.
        line = "a line of a long text that takes its time to print, " * 2
        content = "".join(f"{i:07} {line}\n" for i in range(60000))
        with session.program() as p:
            app, frame, path = p.open_file("long.txt", content, extra_env=server.env())
            for how in ("Escape", "a click on Cancel"):
                with self.subTest(how):
                    self.print_copies(p, app, frame, 1, to_file=os.path.join(p.cwd, "long.pdf"))
                    window = p.wait_window("Printing")
                    progress = app.wait_for(lambda: app.dialog("Printing"),
                                            what="the progress window")
                    app.wait_for(lambda: any(
                        re.fullmatch(r"Printing page \d+", n.name or "")
                        for n in app.find_all("ROLE_LABEL", node=progress)), True,
                        "the page in print")
                    # The program answers while it prints.
                    self.assertIn("Unchanged", app.status_texts(path))
                    if how == "Escape":
                        p.key(window, "Escape")
                    else:
                        cancel = app.one(app.find_all("ROLE_PUSH_BUTTON", node=progress,
                                                      name="Cancel"), "the Cancel button")
                        x, y, width, height = app.extents(cancel)
                        p.click(window, x + width // 2, y + height // 2)
                    app.wait_for(lambda: [b.name for b in app.message_boxes()], [],
                                 "the progress window to close")
                    self.assertEqual(sorted(os.listdir(p.cwd)), ["Quillnote.ini", "long.txt"])
                    self.assertIn("Unchanged", app.status_texts(path))
            p.quit(frame)


if __name__ == "__main__":
    BINARY = program_from_command_line(__doc__)
    if os.geteuid() != 0:
        skip("printing through CUPS needs root (cups-pdf runs only as root and its queue's "
             "settings go into /etc/cups); run ./test as root to include it")
    for tool in ("cupsd", "lpadmin", "pdftotext", CUPS_PDF_BACKEND, PPD):
        if not shutil.which(tool) and not os.path.exists(tool):
            skip(f"{tool} is missing: the print-system packages are not installed")
    unittest.main()
