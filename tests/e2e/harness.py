"""Drives the real program in a private X server with a window manager.

XSession owns Xvfb and openbox (a window manager is needed so that maximizing, focus and
activation behave as on a desktop); with accessibility=True also the D-Bus and AT-SPI daemons
through which a test reads the program as a screen reader does (see atspi.py).
session.program() gives a Program: one run of the binary with its own temporary HOME and
working directory. Both are context managers and always end what they started, also when a
test fails.

Nothing here sleeps for a fixed time where a state can be polled; every wait has a limit and
fails with a message that includes what the program wrote to stderr.
"""

import contextlib
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

DEFAULT_TIMEOUT = 30.0
POLL_INTERVAL = 0.05

_OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
"""


_ROOT_PREFIX = "quillnote-e2e-"
# Should this process be killed outright, the X server goes too, and with it every client.
# (The signal follows the thread that started the server: enter XSession in the main thread.)
_DIE_WITH_US = ["setpriv", "--pdeathsig", "TERM", "--"] if shutil.which("setpriv") else []


# Daemons that leave our process tree (dbus-daemon --fork) are listed in this file of the
# session's folder, so that a later run can end them should this one be killed outright.
_DAEMONS_FILE = "daemons"


def _process_alive(pid):
    """True while the process exists and is not a zombie waiting to be reaped."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def record_daemon(root, pid):
    with open(os.path.join(root, _DAEMONS_FILE), "a") as f:
        f.write(f"{pid}\n")


def end_daemon(pid, grace=5.0):
    """Ends a process that is not our child: asks, waits, then kills."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + grace
        while _process_alive(pid) and time.monotonic() < deadline:
            time.sleep(POLL_INTERVAL)
        if not _process_alive(pid):
            return


def _end_stale_daemons(root):
    """Kills the recorded daemons of a dead run; a pid counts only while its command line
    still names the run's folder, so a reused pid is left alone."""
    try:
        with open(os.path.join(root, _DAEMONS_FILE)) as f:
            pids = [int(line) for line in f if line.strip().isdigit()]
    except OSError:
        return
    for pid in pids:
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if root.encode() in f.read():
                    os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def _remove_stale_roots():
    """Removes the folders of earlier runs that were killed before they could clean up."""
    temp = tempfile.gettempdir()
    for name in os.listdir(temp):
        match = re.fullmatch(re.escape(_ROOT_PREFIX) + r"(\d+)-.*", name)
        if not match:
            continue
        try:
            os.kill(int(match.group(1)), 0)
        except ProcessLookupError:
            _end_stale_daemons(os.path.join(temp, name))
            shutil.rmtree(os.path.join(temp, name), ignore_errors=True)
        except PermissionError:
            pass


# ctest counts a test that exits with this code as skipped.
SKIP_EXIT_CODE = 77


# The settings file the program looks for in its working folder first.
SETTINGS_FILE = "Quillnote.ini"


def skip(reason):
    """Ends the test run as skipped, saying why."""
    print(f"skipped: {reason}")
    raise SystemExit(SKIP_EXIT_CODE)


def skip_unless_enabled():
    """Ends the test run as skipped when ./test could not install the X server's packages."""
    if os.environ.get("QUILLNOTE_SKIP_E2E"):
        skip("the end-to-end packages are not installed")


def program_from_command_line(usage):
    """The program a test module runs: its first argument; the others are left for unittest.
    Without one, ends with the module's usage; ends the run as skipped when ./test could not
    install the end-to-end packages."""
    if len(sys.argv) < 2:
        sys.exit(usage.strip())
    binary = sys.argv.pop(1)
    skip_unless_enabled()
    return binary


def read_text(path):
    """A file's text as the checks read it, empty when it is not there (yet)."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def ini_section(text, name):
    """The key=value lines of one [section] of an ini text, as a dict in file order."""
    values, current = {}, None
    for line in text.splitlines():
        header = re.fullmatch(r"\s*\[(.*)\]\s*", line)
        if header:
            current = header.group(1)
        elif current == name and "=" in line:
            key, _, value = line.partition("=")
            values[key.strip()] = value.strip()
    return values


class HarnessError(AssertionError):
    """A wait ran out or a helper tool failed; unittest reports it as a test failure."""


def _kill_group(proc, grace=5.0):
    """Ends a process started with its own session, and whatever it spawned."""
    if proc is None or proc.poll() is not None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=wait)
            return
        except subprocess.TimeoutExpired:
            continue


def _spawn(argv, stdout, stderr, **kwargs):
    """Starts a process in its own session with its output going to files (or DEVNULL)."""
    files = [open(p, "wb") if isinstance(p, str) else p for p in (stdout, stderr)]
    try:
        return subprocess.Popen(argv, stdout=files[0], stderr=files[1],
                                start_new_session=True, **kwargs)
    finally:
        for f in files:
            if hasattr(f, "close"):
                f.close()


def wait_until(condition, timeout, what, details=None):
    """Polls condition() until it returns something truthy and returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            extra = details() if details else ""
            raise HarnessError(f"timed out after {timeout:g} s waiting for {what}{extra}")
        time.sleep(POLL_INTERVAL)


class XSession:
    """A private Xvfb with openbox on a free display number.

    With accessibility=True the session also runs its own session bus, accessibility bus and
    AT-SPI registry, and the programs it starts register there (Program.accessible()).
    """

    def __init__(self, binary, width=1280, height=1024, accessibility=False):
        self.binary = os.path.abspath(binary)
        self.width = width
        self.height = height
        self.accessibility = accessibility
        self.display = None
        self.a11y = None
        self._xvfb = None
        self._openbox = None
        self._root = None
        self._watchers = []

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start(self):
        if not os.access(self.binary, os.X_OK):
            raise HarnessError(f"program not found or not executable: {self.binary}")
        _remove_stale_roots()
        self._root = tempfile.mkdtemp(prefix=f"{_ROOT_PREFIX}{os.getpid()}-")
        # The program also looks for its settings next to itself; a private copy keeps a
        # Quillnote.ini lying in the build folder out of the tests, and lets a test put one there.
        self.program_dir = os.path.join(self._root, "bin")
        os.mkdir(self.program_dir)
        self.program_path = os.path.join(self.program_dir, os.path.basename(self.binary))
        shutil.copy2(self.binary, self.program_path)

        read_fd, write_fd = os.pipe()
        try:
            self._xvfb = _spawn(
                _DIE_WITH_US + ["Xvfb", "-displayfd", str(write_fd),
                 "-screen", "0", f"{self.width}x{self.height}x24", "-nolisten", "tcp"],
                pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=self._log("xvfb"))
        finally:
            os.close(write_fd)
        try:
            number = self._read_display_number(read_fd, DEFAULT_TIMEOUT)
        finally:
            os.close(read_fd)
        self.display = f":{number}"

        if self.accessibility:
            # atspi imports this module; imported here, neither needs the other first.
            from atspi import AccessibilityBus
            self.a11y = AccessibilityBus(self._root, self.display, self._log)
            self.a11y.start()

        wm_home = os.path.join(self._root, "wm-home")
        os.mkdir(wm_home)
        rc = os.path.join(self._root, "openbox-rc.xml")
        with open(rc, "w") as f:
            f.write(_OPENBOX_RC)
        # On a fresh machine openbox was once seen to exit at its very first start, with
        # code 1 and nothing in its log; started again, it ran. So it gets a second start.
        for attempt in (1, 2):
            self._openbox = _spawn(
                ["openbox", "--sm-disable", "--config-file", rc],
                env=self._base_env(wm_home), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=self._log("openbox"))
            try:
                wait_until(self._wm_running, DEFAULT_TIMEOUT, "openbox to manage the screen",
                           lambda: "\nopenbox log:\n" + self._read_log("openbox"))
                return
            except HarnessError as failure:
                if attempt == 2 or self._openbox.poll() is None:
                    raise
                sys.stderr.write(f"openbox exited at its start, started again: {failure}\n")

    def _read_display_number(self, fd, timeout):
        data = b""
        deadline = time.monotonic() + timeout
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or self._xvfb.poll() is not None:
                raise HarnessError("Xvfb did not report a display number\nXvfb log:\n"
                                   + self._read_log("xvfb"))
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 64)
                if not chunk:
                    continue
                data += chunk
        return int(data.strip())

    def _log(self, name):
        return os.path.join(self._root, name + ".log")

    def _read_log(self, name):
        try:
            with open(self._log(name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def _base_env(self, home):
        return {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "HOME": home,
            "LANG": "C.UTF-8",
            # Keeps libdbus from auto-launching a bus we would have to clean up after.
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
        }

    def _wm_running(self):
        if self._openbox.poll() is not None:
            raise HarnessError("openbox exited with code %s\nopenbox log:\n%s"
                               % (self._openbox.returncode, self._read_log("openbox")))
        out = self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        match = re.search(r"window id # (0x[0-9a-f]+)", out)
        if not match:
            return False
        # The check window carries the manager's name once it is fully set up.
        name = self.x(["xprop", "-id", match.group(1), "_NET_WM_NAME"], check=False)
        return "Openbox" in name

    def x(self, argv, check=True, timeout=DEFAULT_TIMEOUT):
        """Runs an X client tool against this display and returns its stdout."""
        env = self._base_env(os.environ.get("HOME", "/"))
        try:
            done = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{' '.join(argv)} did not finish within {timeout:g} s")
        if check and done.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed ({done.returncode}): {done.stderr}")
        return done.stdout

    def close(self):
        _kill_group(self._openbox)
        if self.a11y:
            self.a11y.close()
            self.a11y = None
        _kill_group(self._xvfb)
        self._openbox = self._xvfb = None
        if self._root:
            shutil.rmtree(self._root, ignore_errors=True)
            self._root = None

    def screenshot(self, path):
        """Saves the whole screen as an XWD image (convert to PNG with ImageMagick)."""
        with open(path, "wb") as f:
            subprocess.run(["xwd", "-root", "-silent"], env=self._base_env("/"), stdout=f,
                           timeout=DEFAULT_TIMEOUT, check=True)

    @contextlib.contextmanager
    def selection_offered(self, selection, text, home):
        """Another program (xclip) owns the X selection ("clipboard" or "primary") with
        text until the block ends."""
        offer = subprocess.Popen(["xclip", "-i", "-selection", selection, "-quiet"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, env=self._base_env(home))
        try:
            offer.stdin.write(text.encode())
            offer.stdin.close()
            wait_until(lambda: self.x(["xclip", "-o", "-selection", selection],
                                      check=False) == text, 30, f"xclip to own the {selection}")
            yield
        finally:
            offer.kill()
            offer.wait(timeout=30)

    def program(self):
        return Program(self)

    def other_program(self, *argv):
        """Another program in this session, for a window that is not the editor's (a file
        manager's stand-in to drag from, a window to switch to); see OtherProgram."""
        return OtherProgram(self, list(argv))

    # Window queries -----------------------------------------------------------------------

    def find_windows(self, title):
        """Ids of the visible windows whose title is exactly `title`."""
        out = self.x(["xdotool", "search", "--onlyvisible", "--name",
                      "^" + re.escape(title) + "$"], check=False)
        wids = [int(line) for line in out.split()]
        if wids:
            for watcher in list(self._watchers):
                watcher.note(title)
        return wids

    def managed_windows(self):
        """The windows the window manager currently manages, id to title."""
        out = self.x(["xprop", "-root", "_NET_CLIENT_LIST"], check=False)
        result = {}
        for wid in re.findall(r"0x[0-9a-f]+", out):
            result[int(wid, 16)] = self.title(int(wid, 16))
        return result

    def describe_windows(self):
        return ", ".join(f"{wid:#x} {title!r}" for wid, title in self.managed_windows().items()) \
            or "none"

    def title(self, wid):
        out = self.x(["xprop", "-id", str(wid), "_NET_WM_NAME", "WM_NAME"], check=False)
        match = re.search(r'^(?:_NET_WM_NAME|WM_NAME)\([^)]*\) = "(.*)"$', out, re.M)
        if not match:
            return None
        return re.sub(r'\\(.)', r'\1', match.group(1))

    def net_wm_state(self, wid):
        """The atoms in the window's _NET_WM_STATE, as a set of names."""
        out = self.x(["xprop", "-id", str(wid), "_NET_WM_STATE"], check=False)
        _, _, atoms = out.partition("=")
        return {a.strip() for a in atoms.split(",") if a.strip()}

    def is_maximized(self, wid):
        return {"_NET_WM_STATE_MAXIMIZED_VERT",
                "_NET_WM_STATE_MAXIMIZED_HORZ"} <= self.net_wm_state(wid)

    def active_window(self):
        out = self.x(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out.isdigit() else None

    def focused_window(self):
        out = self.x(["xdotool", "getwindowfocus"], check=False).strip()
        return int(out) if out.isdigit() else None

    def activate(self, wid, wait=True):
        """Gives the window the input focus through the window manager, as a click would.
        With wait=False it only asks for that: a window that puts up a box when it is
        activated passes the focus on to the box at once."""
        if self.active_window() == wid:
            return
        if not wait:
            self.x(["xdotool", "windowactivate", str(wid)], check=False, timeout=10)
            return
        try:
            self.x(["xdotool", "windowactivate", "--sync", str(wid)], timeout=10)
        except HarnessError:
            # Without the manager's help, at least put the keyboard focus there.
            self.x(["xdotool", "windowfocus", "--sync", str(wid)], check=False, timeout=10)
        wait_until(lambda: wid in (self.active_window(), self.focused_window()), 10,
                   f"window {wid:#x} to get the focus",
                   lambda: f"\nactive window: {self.active_window()}, focus: "
                           f"{self.focused_window()}, managed windows: {self.describe_windows()}")

    def key(self, wid, *keys):
        """Focuses the window and types the keys (xdotool names: "Return", "alt+x")."""
        self.activate(wid)
        self.x(["xdotool", "key", "--clearmodifiers", *keys])

    def click(self, wid, x, y, button=1):
        """Focuses the window, moves the real pointer to the screen point (x, y) and presses
        and releases the button there."""
        self.activate(wid)
        self.x(["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)])

    def drag(self, start, end, steps=10):
        """Drags with the real pointer: the left button goes down at the screen point start,
        the pointer moves to end in steps (a drag and drop hears of each one) and the button
        comes up there."""
        (x0, y0), (x1, y1) = start, end
        argv = ["xdotool", "mousemove", "--sync", str(x0), str(y0), "mousedown", "1"]
        for i in range(1, steps + 1):
            argv += ["sleep", "0.05", "mousemove", str(x0 + (x1 - x0) * i // steps),
                     str(y0 + (y1 - y0) * i // steps)]
        argv += ["sleep", "0.2", "mouseup", "1"]
        self.x(argv)

    def window_center(self, wid):
        """The screen point at the middle of the window."""
        out = self.x(["xdotool", "getwindowgeometry", str(wid)])
        x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", out).groups())
        width, height = map(int, re.search(r"Geometry: (\d+)x(\d+)", out).groups())
        return x + width // 2, y + height // 2

    def move_window(self, wid, x, y):
        self.x(["xdotool", "windowmove", "--sync", str(wid), str(x), str(y)], check=False)


class TitleWatcher:
    """Records, in the background, every title the window manager was asked to show.

    Each change of the root's client list is reported at once and the new windows' titles
    read straight away, so a window that is up only for a moment is still seen; titles are
    re-read every REFRESH_INTERVAL in case one changes. Windows the test itself found are
    recorded too, so the record never misses what the test saw.
    """

    REFRESH_INTERVAL = 0.2

    def __init__(self, session):
        self._session = session
        self._seen = set()
        self._known = set()
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._spy = None
        self._thread = None
        self._buffer = b""

    def __enter__(self):
        self._spy = _spawn(["xprop", "-root", "-spy", "_NET_CLIENT_LIST"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           env=self._session._base_env("/"), stdin=subprocess.DEVNULL)
        # The first line is the current list: once it is here, no later change is missed.
        wait_until(self._read_spy, DEFAULT_TIMEOUT, "xprop -spy to report the client list")
        self._session._watchers.append(self)
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def _read_spy(self):
        """Handles the complete lines the spy has written; False when there were none."""
        fd = self._spy.stdout.fileno()
        ready, _, _ = select.select([fd], [], [], POLL_INTERVAL)
        if not ready:
            return False
        chunk = os.read(fd, 4096)
        if not chunk:
            self._stop.set()
            return False
        self._buffer += chunk
        *lines, self._buffer = self._buffer.split(b"\n")
        for line in lines:
            for wid in re.findall(rb"0x[0-9a-f]+", line):
                wid = int(wid, 16)
                if wid not in self._known:
                    self._known.add(wid)
                    self.note(self._session.title(wid))
        return bool(lines)

    def _run(self):
        next_refresh = time.monotonic()
        while not self._stop.is_set():
            try:
                self._read_spy()
                if time.monotonic() >= next_refresh:
                    self._refresh()
                    next_refresh = time.monotonic() + self.REFRESH_INTERVAL
            except HarnessError:
                continue

    def _refresh(self):
        for title in self._session.managed_windows().values():
            self.note(title)

    def note(self, title):
        if title is not None:
            with self._lock:
                self._seen.add(title)

    def stop(self):
        if self._thread is None:
            return
        self._stop.set()
        self._thread.join(timeout=DEFAULT_TIMEOUT)
        self._thread = None
        self._stop.clear()
        while not self._stop.is_set() and self._read_spy():
            pass
        self._session._watchers.remove(self)
        _kill_group(self._spy)
        self._spy.stdout.close()

    @property
    def seen(self):
        with self._lock:
            return set(self._seen)


class OtherProgram:
    """Another X program started in the session with a private HOME, ended with the block.
    `wait_window(title)` waits for its window and returns its id; `output()` is what it has
    printed so far."""

    def __init__(self, session, argv):
        self.session = session
        self._root = tempfile.mkdtemp(prefix="other-", dir=session._root)
        self._stdout = os.path.join(self._root, "stdout.txt")
        self._stderr = os.path.join(self._root, "stderr.txt")
        home = os.path.join(self._root, "home")
        os.mkdir(home)
        env = session._base_env(home)
        env["QT_QPA_PLATFORM"] = "xcb"
        runtime = os.path.join(self._root, "runtime")
        os.mkdir(runtime, 0o700)
        env["XDG_RUNTIME_DIR"] = runtime
        self._proc = _spawn(argv, stdout=self._stdout, stderr=self._stderr, env=env,
                            stdin=subprocess.DEVNULL)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        _kill_group(self._proc)
        shutil.rmtree(self._root, ignore_errors=True)
        return False

    def output(self):
        try:
            with open(self._stdout, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def wait_window(self, title, timeout=DEFAULT_TIMEOUT):
        def found():
            if self._proc.poll() is not None:
                with open(self._stderr, errors="replace") as f:
                    raise HarnessError(f"{title!r} ended with code {self._proc.returncode}: "
                                       + f.read())
            wids = self.session.find_windows(title)
            return wids[0] if wids else None
        return wait_until(found, timeout, f"the window {title!r}")


class Program:
    """One run of the binary with a private HOME and working directory."""

    def __init__(self, session):
        self.session = session
        self._proc = None
        self._root = tempfile.mkdtemp(prefix="run-", dir=session._root)
        self.home = os.path.join(self._root, "home")
        self.cwd = os.path.join(self._root, "work")
        self.config_dir = os.path.join(self.home, ".config")
        self._runtime = os.path.join(self._root, "runtime")
        for folder in (self.home, self.cwd):
            os.mkdir(folder)
        os.mkdir(self._runtime, 0o700)
        self._stderr_path = os.path.join(self._root, "stderr.txt")
        self._stdout_path = os.path.join(self._root, "stdout.txt")
        self._others = 0
        self._other_procs = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        for proc in [self._proc, *self._other_procs]:
            _kill_group(proc)
        shutil.rmtree(self._root, ignore_errors=True)

    def write_file(self, path, content):
        """Writes bytes (or text as UTF-8) to path, making folders; returns the path."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)
        return path

    def env(self):
        env = self.session._base_env(self.home)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["XDG_RUNTIME_DIR"] = self._runtime
        if self.session.a11y:
            env.update(self.session.a11y.program_env())
        return env

    def start(self, *args, extra_env=None):
        """Starts the program; extra_env adds to its environment, a value of None takes a
        variable out."""
        env = self.env()
        for name, value in (extra_env or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        self._proc = _spawn(
            [self.session.program_path, *args], cwd=self.cwd, env=env,
            stdin=subprocess.DEVNULL, stdout=self._stdout_path, stderr=self._stderr_path)
        return self

    def start_another(self, *args, extra_env=None):
        """Starts one more process of the program, as a user typing the command again would:
        same display, home, working and runtime folders. The program's own process stays
        the one the other methods speak of (see follow). Returns the new process; its
        output goes to files of its own (another_output)."""
        env = self.env()
        env.update(extra_env or {})
        self._others += 1
        out = os.path.join(self._root, f"another-{self._others}.txt")
        proc = _spawn([self.session.program_path, *args], cwd=self.cwd, env=env,
                      stdin=subprocess.DEVNULL, stdout=out, stderr=out)
        proc.output_path = out
        self._other_procs.append(proc)
        return proc

    def follow(self, proc):
        """From now on the program is that process (one of start_another's), the one before
        it left to the caller."""
        self._other_procs.remove(proc)
        self._other_procs.append(self._proc)
        self._proc = proc

    @property
    def runtime_dir(self):
        return self._runtime

    def start_frame(self, *args, settings=None, extra_env=None):
        """Starts the program, with settings written to the settings file in its working
        folder first when given (so that it asks nothing), and waits for its frame in the
        accessible tree; returns the tree and the frame's window."""
        if settings is not None:
            self.write_file(os.path.join(self.cwd, SETTINGS_FILE), settings)
        self.start(*args, extra_env=extra_env)
        app = self.accessible()
        return app, self.wait_window(app.wait_for(lambda: app.frame().name, what="the frame"))

    def open_file(self, name, content, settings="[General]\n", extra_env=None):
        """Starts the program on a new file in its working folder holding content and waits
        until the file is loaded; returns the accessible tree, the frame's window and the
        file's path."""
        path = self.write_file(os.path.join(self.cwd, name), content)
        app, frame = self.start_frame(path, settings=settings, extra_env=extra_env)
        app.wait_for(app.document_titles, [path], "the document window")
        app.wait_for(lambda: "Unchanged" in app.status_texts(path), True, "the file to load")
        return app, frame, path

    def focus_editor(self, app, frame, path):
        """Activates the frame and waits until the editor of the document window titled path
        has the keyboard focus, so that typed keys go to the text."""
        self.session.activate(frame)
        app.wait_for(lambda: app.has_state(app.editor(path), "STATE_FOCUSED"), True,
                     "the editor to have the keyboard focus")

    def quit(self, frame):
        """File > Exit by its key (Alt+X); fails unless the program ends with code 0."""
        self.key(frame, "alt+x")
        code = self.wait_exit()
        if code != 0:
            raise HarnessError(f"program exited with code {code}" + self._state())

    def stderr(self):
        try:
            with open(self._stderr_path, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def _state(self):
        if self._proc is None:
            status = "not started"
        elif self._proc.poll() is None:
            status = "running"
        else:
            status = f"exited with code {self._proc.returncode}"
        return (f"\nprogram {status}; windows: {self.session.describe_windows()}"
                f"\nprogram stderr:\n{self.stderr()}")

    def wait_window(self, title, timeout=DEFAULT_TIMEOUT, other_than=()):
        """Waits until a window titled exactly `title` is visible; returns its id. Windows
        in other_than are passed over (a message box may share the frame's title)."""
        def found():
            wids = [w for w in self.session.find_windows(title) if w not in other_than]
            if not wids and self._proc.poll() is not None:
                raise HarnessError(f"program ended before a window {title!r} showed"
                                   + self._state())
            return wids[0] if wids else None
        what = f"a window titled {title!r}" + (" besides " + ", ".join(
            f"{w:#x}" for w in other_than) if other_than else "")
        return wait_until(found, timeout, what, self._state)

    def wait_maximized(self, wid, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: self.session.is_maximized(wid), timeout,
                   f"window {wid:#x} to be maximized",
                   lambda: f"\n_NET_WM_STATE: {sorted(self.session.net_wm_state(wid))}"
                           + self._state())

    def key(self, wid, *keys):
        if self._proc.poll() is not None:
            raise HarnessError(f"cannot type {keys}: program already ended" + self._state())
        self.session.key(wid, *keys)

    def click(self, wid, x, y, button=1):
        if self._proc.poll() is not None:
            raise HarnessError(f"cannot click at {x},{y}: program already ended" + self._state())
        self.session.click(wid, x, y, button)

    def is_maximized(self, wid):
        return self.session.is_maximized(wid)

    def watch(self):
        return TitleWatcher(self.session)

    def accessible(self, timeout=DEFAULT_TIMEOUT):
        """Waits until the program shows in the AT-SPI desktop; returns its AccessibleApp."""
        if not self.session.a11y:
            raise HarnessError("reading the program needs XSession(..., accessibility=True)")
        from atspi import find_application
        return find_application(self.session.a11y, self, timeout)

    def running(self):
        return self._proc is not None and self._proc.poll() is None

    @property
    def pid(self):
        return self._proc.pid if self._proc else None

    def kill(self):
        """Kills the program outright (SIGKILL), as a crash or the out-of-memory killer
        would: nothing of it runs any more; returns once it is gone."""
        os.kill(self._proc.pid, signal.SIGKILL)
        self._proc.wait(timeout=DEFAULT_TIMEOUT)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end and returns its exit code."""
        try:
            return self._proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"program did not exit within {timeout:g} s" + self._state())

def share_session(module_name, **options):
    """Gives every test of a module one X session (an XSession with these options), found as
    the module's `session`: started before its first test with the module's BINARY, closed
    after its last."""
    module = sys.modules[module_name]
    module.session = None

    def set_up():
        module.session = XSession(module.BINARY, **options).__enter__()

    def tear_down():
        if module.session:
            module.session.close()

    module.setUpModule = set_up
    module.tearDownModule = tear_down
