"""Printing from the real program on a real print system: a private CUPS daemon with a PDF
queue (cups-pdf), started by this test on its own folders and socket. Three copies chosen in
the real Print dialog come out as three finished jobs titled "1 - <file>" to "3 - <file>",
each a PDF holding the document's text; Print Setup's landscape is used by the next job; a
queue that refuses jobs gives a message box and leaves the document as it was.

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
from harness import (XSession, program_from_command_line, skip, wait_until,  # noqa: E402
                     _spawn, _kill_group, _DIE_WITH_US)

PRINTER = "QuillnotePDF"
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
        self.admin("lpadmin", "-p", PRINTER, "-v", f"cups-pdf:/{self.instance}", "-P", PPD,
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

    def jobs(self):
        """(title, state) of every job the queue has seen, in the order they came."""
        import cups
        cups.setServer(self.socket)
        connection = cups.Connection()
        jobs = []
        for job in sorted(connection.getJobs(which_jobs="all")):
            # The list leaves out the titles of finished jobs; asking for a job loads them.
            attributes = connection.getJobAttributes(job, ["job-name", "job-state"])
            jobs.append((attributes.get("job-name"), attributes.get("job-state")))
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


def rows_on_first_page(path):
    text = subprocess.run(["pdftotext", "-f", "1", "-l", "1", path, "-"], capture_output=True,
                          text=True).stdout
    return len([line for line in text.splitlines() if line.strip()])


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
    def print_copies(self, p, app, frame, copies):
        """File > Print; Options; the number of copies typed into the Copies box; Print."""
        p.key(frame, "alt+f", "p")
        window = p.wait_window("Print")
        dialog = app.wait_for(lambda: app.dialog("Print"), what="the Print dialog")
        printers = [n.name for n in app.find_all("ROLE_COMBO_BOX", node=dialog)]
        self.assertIn(PRINTER, printers)
        spin = app.one(app.find_all("ROLE_SPIN_BUTTON", node=dialog, name="Copies:"),
                       "the Copies box")
        if not app.has_state(spin, "STATE_SHOWING"):
            p.key(window, "alt+o")
            app.wait_for(lambda: app.has_state(spin, "STATE_SHOWING"), True,
                         "the Copies box to show")
        x, y, width, height = app.extents(spin)
        p.click(window, x + width // 3, y + height // 2)
        app.wait_for(lambda: app.has_state(spin, "STATE_FOCUSED"), True,
                     "the Copies box to have the focus")
        p.key(window, "ctrl+a", str(copies))
        app.wait_for(lambda: spin.queryValue().currentValue, copies, "the number of copies")
        p.key(window, "Return")
        app.wait_for(lambda: "Print" in [b.name for b in app.message_boxes()], False,
                     "the Print dialog to close")

    def wait_jobs(self, p, count):
        """Waits until the queue has seen count jobs, all finished; returns their
        (title, state)."""
        def finished():
            jobs = server.jobs()
            done = len(jobs) == count and all(state == JOB_COMPLETED for _, state in jobs)
            return jobs if done else None
        return wait_until(finished, 90, f"{count} finished print jobs",
                          lambda: f"\njobs: {server.jobs()}{server.log()}\n{p.stderr()}")

    def test_three_copies_then_landscape_then_a_refused_job(self):
        lines = [f"Line {i:03} of the printed letter" for i in range(1, 121)]
        content = "\r\n".join(lines) + "\r\n"
        with session.program() as p:
            app, frame, path = p.open_file("letter.txt", content, extra_env=server.env())

            self.print_copies(p, app, frame, 3)
            jobs = self.wait_jobs(p, 3)
            self.assertEqual([title for title, _ in jobs],
                             [f"{n} - {path}" for n in (1, 2, 3)])
            pdfs = wait_until(lambda: (lambda f: f if len(f) == 3 else None)(server.pdfs()),
                              30, "three PDFs", server.log)
            for pdf in pdfs:
                with self.subTest(pdf=os.path.basename(pdf)):
                    printed = [line.strip() for line in pdf_text(pdf).splitlines()
                               if line.strip()]
                    self.assertEqual(printed, lines)
                    self.assertLess(*pdf_page_size(pdf))

            with self.subTest("Print Setup's landscape is used by the next job"):
                p.key(frame, "alt+f", "u")
                window = p.wait_window("Page Setup")
                dialog = app.wait_for(lambda: app.dialog("Page Setup"),
                                      what="the Page Setup dialog")
                landscape = app.one(app.find_all("ROLE_RADIO_BUTTON", node=dialog,
                                                 name="Landscape"), "the Landscape button")
                x, y, width, height = app.extents(landscape)
                p.click(window, x + 8, y + height // 2)
                app.wait_for(lambda: app.has_state(landscape, "STATE_CHECKED"), True,
                             "Landscape to be chosen")
                p.key(window, "Return")
                app.wait_for(lambda: [b.name for b in app.message_boxes()], [],
                             "the Page Setup dialog to close")
                self.print_copies(p, app, frame, 1)
                self.assertEqual(self.wait_jobs(p, 4)[3][0], f"1 - {path}")
                pdf = wait_until(lambda: (lambda f: f[-1] if len(f) == 4 else None)(
                    server.pdfs()), 30, "the fourth PDF", server.log)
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
                self.assertEqual(len(server.jobs()), 4)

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
